#include "Communication/quillo/CommDevice.h"

#include "Communication/support/Exceptions.h"

#include <new>

namespace
{

using Names = std::list<std::string>;

constexpr ErrorOperation kGetChannelInstance = 1;

std::string Joined(const Names& names)
{
    std::string text;
    for (const std::string& name : names)
        text.append(name).append(" ");
    return text;
}

template <class List>
void ListInto(char* buffer, unsigned int size, List list)
{
    if (!buffer || size <= 1)
        return;

    Names names;
    list(names);
    buffer[Joined(names).copy(buffer, size - 1)] = '\0';
}

} // namespace

CommDevice::CommDevice(std::initializer_list<const char*> channels, std::initializer_list<const char*> protocols)
    : m_protocols(protocols.begin(), protocols.end())
{
    for (const char* name : channels)
        m_channels.emplace(name, nullptr);
}

// The channels close their connections in the order of their names, which the map alone would not promise.
CommDevice::~CommDevice()
{
    for (auto& [name, channel] : m_channels)
        channel.reset();
}

void CommDevice::GetChannelsList(char* buffer, unsigned int size)
{
    ListInto(buffer, size, [this](Names& names) { GetChannelsList(names); });
}

void CommDevice::GetProtocolsList(char* buffer, unsigned int size)
{
    ListInto(buffer, size, [this](Names& names) { GetProtocolsList(names); });
}

void CommDevice::GetChannelsList(Names& names)
{
    const CallRecord record(m_log, "CommDevice::GetChannelsList::", this, Joined(names).c_str());
    record.Guard([&] {
        names.clear();
        for (const auto& [name, channel] : m_channels)
            names.push_back(name);
    });
    record.Exit(true);
}

void CommDevice::GetProtocolsList(Names& names)
{
    const CallRecord record(m_log, "CommDevice::GetProtocolsList::", this, Joined(names).c_str());
    names = m_protocols;
    record.Exit(true);
}

CCommChannelInterface* CommDevice::GetChannelInstance(const char* channelName, const char* protocolName)
{
    const CallRecord entryOnly(m_log, "CommDevice::GetChannelInstance::", this, channelName, protocolName);
    const auto entry = m_channels.find(channelName);
    if (entry == m_channels.end())
        throw CCommDeviceException(std::string("Channel ") + channelName + " does not exist.", ImportanceLevel::Low,
                                   kGetChannelInstance, ID_NOT_FOUND);

    // The allocation comes before the arguments: without memory for the channel, no protocol opens the adapter.
    std::unique_ptr<CommChannel>& channel = entry->second;
    if (!channel)
        channel.reset(new (std::nothrow) CommChannel(this, channelName, ProtocolPtr(CreateProtocol(protocolName))));
    return channel.get();
}

void CommDevice::ReleaseChannel(const char* channelName)
{
    ReleaseChannel(std::string(channelName));
}

void CommDevice::ReleaseChannel(const std::string& /*channelName*/)
{
    const CallRecord entryOnly(m_log, "CommDevice::ReleaseChannel::OBSOLETE_FUNCTION", this);
}

void CommDevice::SetDllReference(void* reference)
{
    const CallRecord record(m_log, "CommDevice::SetDllReference::", this, reference);
    m_dllReference = reference;
    record.Exit(true);
}
