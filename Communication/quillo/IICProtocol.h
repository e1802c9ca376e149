// Turns a channel's operations into chip commands, each under the adapter mutex.
#pragma once

#include "Communication/device/ChipAccess.h"
#include "Communication/quillo/HICommProtocol.h"
#include "Communication/quillo/ProtocolError.h"

#include <optional>

// Every failure is a CCommquilloException.
class IICProtocol final : public HICommProtocol
{
public:
    static constexpr char kID[] = "IICProtocolquillo";

    // Opens the adapter, which no later operation does. If that fails, so does every operation that needs it.
    IICProtocol();

    void Destroy() override;
    void SetSettings(CCommSettingsInterface* settings) override;
    void Read(const std::string& space, unsigned long address, unsigned int count, unsigned char* buffer,
              unsigned int bufferSize) override;
    void Write(const std::string& space, unsigned long address, unsigned int count, unsigned char* data) override;
    void SendSpecialCommand(unsigned long command) override;
    unsigned short CheckCommLink() override;

private:
    template <class Work>
    auto Locked(const char* lockFailure, Work work);
    template <class Work>
    void Transfer(const char* name, const char* lockFailure, const std::string& space, unsigned long address,
                  Work work);

    void RequireChipAccess(ProtocolOperation operation) const;
    [[nodiscard]] Channel RequireChannel(ProtocolOperation operation) const;
    void SetupForDebug(Channel channel);
    void TraceTimed(const char* text);

    int m_totalTime = 0;
    int m_lowTime = 0;
    std::optional<Channel> m_channel; // no ear is guessed before the first settings
    bool m_debugSetupPending = true;
    std::unique_ptr<ChipAccess> m_chipAccess; // NULL when there was no memory for it
    win32::UniqueHandle m_mutex;
};
