// One channel of the adapter as a chip command sees it: an I2C bus, its mode and its control lines.
#pragma once

#include "Communication/device/DeviceTypes.h"

#include <initializer_list>

class UsbAdapter;

// A transfer succeeds only as a whole. Without an adapter object, everything fails and nothing is sent.
class ChannelLink
{
public:
    ChannelLink(UsbAdapter* adapter, Channel channel) noexcept : m_adapter(adapter), m_channel(channel) {}

    [[nodiscard]] bool Read(IicAddress device, Byte* buffer, int count) const noexcept;
    [[nodiscard]] bool Write(IicAddress device, const Byte* data, int count) const noexcept;
    // The header and the data go out as one transfer.
    [[nodiscard]] bool Write(IicAddress device, std::initializer_list<Byte> header, const Byte* data = nullptr,
                             int count = 0) const noexcept;

    [[nodiscard]] bool SetMode(Byte mode) const noexcept;
    [[nodiscard]] bool SetControlLines(Byte first, Byte second) const noexcept;
    [[nodiscard]] bool GetLineLevel(Byte line, std::uint32_t& level) const noexcept;

private:
    UsbAdapter* m_adapter;
    Channel m_channel;
};
