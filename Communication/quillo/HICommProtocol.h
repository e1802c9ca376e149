// What a channel forwards its operations to; a host can reach it through GetProtocol.
#pragma once

#include "Communication/support/CallRecord.h"

#include <string>

class CCommSettingsInterface;

// The order of the operations and of the fields is the binary interface.
class HICommProtocol
{
public:
    virtual ~HICommProtocol();

    // Deletes the object.
    virtual void Destroy() = 0;
    virtual void SetSettings(CCommSettingsInterface* settings) = 0;
    virtual void Read(const std::string& space, unsigned long address, unsigned int count, unsigned char* buffer,
                      unsigned int bufferSize) = 0;
    virtual void Write(const std::string& space, unsigned long address, unsigned int count, unsigned char* data) = 0;
    virtual void SendSpecialCommand(unsigned long command) = 0;
    virtual unsigned short CheckCommLink() = 0;

    [[nodiscard]] std::string get_ProtocolID()
    {
        CallRecord(m_log, "HICommProtocol::get_ProtocolID::", this).Exit(true);
        return m_protocolID;
    }

protected:
    explicit HICommProtocol(std::string protocolID);

private:
    LogClient m_log;
    std::string m_protocolID;
};
