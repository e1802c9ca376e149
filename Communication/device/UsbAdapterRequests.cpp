// The adapter's single vendor requests and the driver's settings.
#include "Communication/device/UsbAdapter.h"

#include "Communication/device/Driver.h"

#include <algorithm>

namespace
{

constexpr Byte kLineMask = 0x0F;
constexpr Byte kModeOfNoChannel = 255;

} // namespace

bool UsbAdapter::SetChannelMode(Channel channel, std::uint32_t mode) noexcept
{
    const Byte sent = ByteOf(mode, 0);
    if (!driver::Request(m_deviceHandle.Get(),
                         {.request = ForChannel(REQ_SET_CHANNEL_MODE_CH0, channel), .value = sent}))
        return false;

    if (channel < kChannelCount)
        m_channelMode[channel] = sent;
    return true;
}

Byte UsbAdapter::GetChannelMode(Channel channel) const noexcept
{
    return channel < kChannelCount ? ByteOf(m_channelMode[channel], 0) : kModeOfNoChannel;
}

bool UsbAdapter::SetControlLines(Channel channel, Byte first, Byte second) noexcept
{
    return driver::Request(m_deviceHandle.Get(), {.request = ForChannel(REQ_SET_CONTROL_LINES_CH0, channel),
                                                  .value = MakeWord(first & kLineMask, second & kLineMask)});
}

bool UsbAdapter::GetLineLevel(Channel channel, Byte line, std::uint32_t& level) noexcept
{
    const SetupRecord setup{.request = ForChannel(REQ_GET_LINE_LEVEL_CH0, channel),
                            .value = MakeWord(line & kLineMask, 0)};
    Byte reply[2];
    const bool answered = driver::Request(m_deviceHandle.Get(), setup, reply) == sizeof reply;
    level = answered ? reply[1] : 0;
    return answered;
}

bool UsbAdapter::GetIdentity(char* buffer, int bufferSize) noexcept
{
    Byte reply[kIdentityReplySize];
    const int textLength = driver::Request(m_deviceHandle.Get(), {.request = REQ_GET_IDENTITY}, reply) - 1;
    if (textLength < 0)
        return false;
    if (!buffer)
        return true;
    if (textLength >= bufferSize)
        return false;

    std::copy_n(reply + 1, textLength, buffer);
    return true;
}

bool UsbAdapter::SetSwitch(Byte argument) noexcept
{
    // The inversion is meant: every caller passes 0, and the adapter expects 1.
    return driver::Request(m_deviceHandle.Get(),
                           {.request = REQ_SET_SWITCH, .value = MakeWord(argument == 1 ? 0 : 1, 0)});
}

// The one request without a status byte: the adapter proves itself by repeating two bytes that change from call to
// call, anywhere in its reply.
bool UsbAdapter::EchoCheck(HANDLE device) noexcept
{
    const DWORD ticks = GetTickCount();
    const Byte token[] = {ByteOf(ticks, 1), ByteOf(ticks, 0)};
    const SetupRecord setup{.request = REQ_ECHO, .value = MakeWord(token[0], token[1])};

    Byte reply[kPacketSize];
    Byte* const end =
        reply +
        driver::Control(device, IOCTL_ADAPTER_VENDOR_REQUEST, &setup, sizeof setup, reply, sizeof reply).value_or(0);
    return std::search(reply, end, std::begin(token), std::end(token)) != end;
}

bool UsbAdapter::SetDriverByte(std::uint32_t value) noexcept
{
    const Byte sent = ByteOf(value, 0);
    return driver::Control(m_deviceHandle.Get(), IOCTL_ADAPTER_SET_DRIVER_BYTE, &sent, sizeof sent).has_value();
}

bool UsbAdapter::GetDriverByte(Byte& value) noexcept
{
    return driver::Control(m_deviceHandle.Get(), IOCTL_ADAPTER_GET_DRIVER_BYTE, nullptr, 0, &value, sizeof value)
        .has_value();
}

bool UsbAdapter::SetDriverWord(std::uint32_t value) noexcept
{
    return driver::Control(m_deviceHandle.Get(), IOCTL_ADAPTER_SET_DRIVER_WORD, &value, sizeof value).has_value();
}

bool UsbAdapter::GetDriverWord(std::uint32_t& value) noexcept
{
    return driver::Control(m_deviceHandle.Get(), IOCTL_ADAPTER_GET_DRIVER_WORD, nullptr, 0, &value, sizeof value)
        .has_value();
}
