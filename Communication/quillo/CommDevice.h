// What every device of the platform shares: its name lists, and channels that come into being on request.
#pragma once

#include "Communication/quillo/CCommDeviceInterface.h"
#include "Communication/quillo/CommChannel.h"

#include <cstring>
#include <list>
#include <map>

struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const { return _stricmp(a.c_str(), b.c_str()) < 0; }
};

class CommDevice : public CCommDeviceInterface
{
public:
    using ProtocolList = std::list<std::string>;
    using ChannelMap = std::map<std::string, std::unique_ptr<CommChannel>, NoCaseLess>;

    void GetChannelsList(char* buffer, unsigned int size) override;
    CCommChannelInterface* GetChannelInstance(const char* channelName, const char* protocolName) override;
    void GetProtocolsList(char* buffer, unsigned int size) override;
    void ReleaseChannel(const char* channelName) override;
    void SetDllReference(void* reference) override;

    // A new object for the caller to own. NULL for a name that the device does not know.
    [[nodiscard]] virtual HICommProtocol* CreateProtocol(const std::string& protocolName) = 0;

    virtual ~CommDevice();

    void GetChannelsList(std::list<std::string>& names);
    void GetProtocolsList(std::list<std::string>& names);
    void ReleaseChannel(const std::string& channelName);

protected:
    CommDevice(std::initializer_list<const char*> channels, std::initializer_list<const char*> protocols);

private:
    LogClient m_log;
    void* m_dllReference = nullptr;
    ProtocolList m_protocols;
    ChannelMap m_channels; // an entry is empty until its channel is first requested
};
