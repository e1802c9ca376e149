// The device of the Quillo adapter: two channels, one protocol, and one shared instance for the process.
#pragma once

#include "Communication/quillo/CommDevice.h"

class CCommquillo final : public CommDevice
{
public:
    CCommquillo();

    // The shared instance, to be given back through Release. NULL when there is no memory for it.
    [[nodiscard]] static CCommquillo* GetInstance();

    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5(unsigned long /*value*/) override {}
    // Only for the shared instance; a device that was constructed directly is deleted directly.
    void Release() override;
    [[nodiscard]] HICommProtocol* CreateProtocol(const std::string& protocolName) override;

private:
    // No owning pointer: a device that the host never gives back must not be destroyed under the loader lock.
    static inline CCommquillo* s_instance = nullptr;
    static inline int s_refCount = 0;
};
