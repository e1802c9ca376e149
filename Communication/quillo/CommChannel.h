// A channel: records every call of the host, and forwards it to the protocol that it owns.
#pragma once

#include "Communication/quillo/CCommChannelInterface.h"
#include "Communication/quillo/HICommProtocol.h"

#include <memory>
#include <string>

class CommDevice;

struct ProtocolDestroyer
{
    void operator()(HICommProtocol* protocol) const { protocol->Destroy(); }
};
using ProtocolPtr = std::unique_ptr<HICommProtocol, ProtocolDestroyer>;

class CommChannel : public CCommChannelInterface
{
public:
    // A channel without a protocol refuses all that it would have to forward.
    CommChannel(CommDevice* device, std::string name, ProtocolPtr protocol);

    void SendSpecialCommand(unsigned long command) override;
    void Write(const char* space, unsigned long address, unsigned int count, unsigned char* data) override;
    void Read(const char* space, unsigned long address, unsigned int count, unsigned char* buffer,
              unsigned int bufferSize) override;
    HICommProtocol* GetProtocol() override;
    void SetSettings(CCommSettingsInterface* settings) override;
    void Release() override;
    void AddReference() override;
    unsigned short CheckCommLink() override;

    virtual ~CommChannel() = default;

private:
    struct Refusal;

    template <class Call, class... Results>
    void Forward(const CallRecord& record, const Refusal& refusal, Call call, const Results&... results);

    LogClient m_log;
    std::string m_name;
    CommDevice* m_device;
    ProtocolPtr m_protocol;
};
