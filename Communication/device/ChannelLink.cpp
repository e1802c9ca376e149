#include "Communication/device/ChannelLink.h"

#include "Communication/device/UsbAdapter.h"

#include <algorithm>

bool ChannelLink::Read(IicAddress device, Byte* buffer, int count) const noexcept
{
    return m_adapter && m_adapter->ReadIic(m_channel, device, count, buffer) == count;
}

bool ChannelLink::Write(IicAddress device, const Byte* data, int count) const noexcept
{
    return m_adapter && m_adapter->WriteIic(m_channel, device, count, data) == count;
}

bool ChannelLink::Write(IicAddress device, std::initializer_list<Byte> header, const Byte* data,
                        int count) const noexcept
{
    const auto headerSize = static_cast<int>(header.size());
    if (count < 0 || count > kMaxWriteSize - headerSize || (count > 0 && !data))
        return false;

    Byte message[kMaxWriteSize];
    std::copy_n(data, count, std::copy(header.begin(), header.end(), message));
    return Write(device, message, headerSize + count);
}

bool ChannelLink::SetMode(Byte mode) const noexcept
{
    return m_adapter && m_adapter->SetChannelMode(m_channel, mode);
}

bool ChannelLink::SetControlLines(Byte first, Byte second) const noexcept
{
    return m_adapter && m_adapter->SetControlLines(m_channel, first, second);
}

bool ChannelLink::GetLineLevel(Byte line, std::uint32_t& level) const noexcept
{
    return m_adapter && m_adapter->GetLineLevel(m_channel, line, level);
}
