// The settings that a host builds, owns, and hands to a channel before it uses it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class CCommSettingsInterface
{
public:
    virtual ~CCommSettingsInterface() = default;
};

// The order and the types of the fields are the binary interface.
class CommSettings : public CCommSettingsInterface
{
public:
    CommSettings() = default;
    CommSettings(std::string channel, std::int32_t timeout, std::int32_t duration)
        : m_channel(std::move(channel)), Timeout(timeout), Duration(duration)
    {
    }

    // This alone chooses the ear, whichever channel object receives it: "LEFT" in any letter case, or else the right.
    std::string m_channel;
    // Half the time in milliseconds that the wait for a boot may take.
    std::int32_t Timeout = 0;
    // Half the time in milliseconds for which the boot line has to stay high.
    std::int32_t Duration = 0;
};
