// I2C transfers, and how they are spread over the control request and the bulk pipes.
#include "Communication/device/UsbAdapter.h"

#include "Communication/device/Driver.h"

#include <algorithm>
#include <tuple>

namespace
{

void PreparePipe(HANDLE device, Pipe pipe) noexcept
{
    // The bulk transfer that follows reports for itself.
    std::ignore = driver::Control(device, IOCTL_ADAPTER_PREPARE_PIPE, &pipe, sizeof pipe);
}

// Both move 1 to 64 bytes.
[[nodiscard]] bool BulkWrite(HANDLE device, Pipe pipe, const Byte* data, int count) noexcept
{
    return driver::Move(device, IOCTL_ADAPTER_BULK_WRITE, pipe, data, count);
}

[[nodiscard]] bool BulkRead(HANDLE device, Pipe pipe, Byte* buffer, int count) noexcept
{
    return driver::Move(device, IOCTL_ADAPTER_BULK_READ, pipe, buffer, count);
}

[[nodiscard]] bool WriteShort(HANDLE device, Channel channel, IicAddress address, const Byte* data) noexcept
{
    return driver::Request(device, {.request = ForChannel(REQ_I2C_SHORT_WRITE_CH0, channel),
                                    .value = MakeWord(address, data[0]),
                                    .index = MakeWord(data[1], data[2])});
}

// The bytes wait in the two pipes until the request sends them on; a 129th one rides in the request itself.
[[nodiscard]] bool WriteLong(HANDLE device, Channel channel, IicAddress address, int count, const Byte* data) noexcept
{
    const int nPipe0 = std::min(count, kPacketSize);
    const int nPipe1 = std::min(count - nPipe0, kPacketSize);
    const int extra = count - nPipe0 - nPipe1;

    // Unlike a read pipe, a write pipe is prepared only when the data runs on beyond it.
    if (nPipe1 > 0)
        PreparePipe(device, Pipe::FirstOut);
    if (extra > 0)
        PreparePipe(device, Pipe::SecondOut);

    // The request would pass whatever the pipe held before on to the chip.
    if (nPipe0 > 0 && !BulkWrite(device, Pipe::FirstOut, data, nPipe0))
        return false;

    // Once the first pipe is filled, the request goes out in any case: the adapter has to use up those bytes.
    const bool complete = nPipe1 == 0 || BulkWrite(device, Pipe::SecondOut, data + nPipe0, nPipe1);
    const bool sent = driver::Request(device, {.request = ForChannel(REQ_I2C_WRITE_CH0, channel),
                                               .value = MakeWord(address, extra > 0 ? data[count - 1] : 0),
                                               .index = MakeWord(nPipe0 + extra, nPipe1)});
    return complete && sent;
}

// The first bytes come back in the request's reply, the rest waits in the two pipes.
[[nodiscard]] bool ReadLong(HANDLE device, Channel channel, IicAddress address, int count, Byte* buffer) noexcept
{
    const int nCtrl = std::min(count, kControlReadSize);
    const int nPipe2 = std::min(count - nCtrl, kPacketSize);
    const int nPipe3 = count - nCtrl - nPipe2;

    if (nPipe2 > 0)
        PreparePipe(device, Pipe::FirstIn);
    if (nPipe3 > 0)
        PreparePipe(device, Pipe::SecondIn);

    const SetupRecord setup{.request = ForChannel(REQ_I2C_READ_CH0, channel),
                            .value = MakeWord(address, nCtrl),
                            .index = MakeWord(nPipe2, nPipe3)};
    Byte reply[kPacketSize];
    if (driver::Request(device, setup, std::span(reply).first(nCtrl + 1)) != nCtrl + 1)
        return false;

    std::copy_n(reply + 1, nCtrl, buffer);
    return (nPipe2 == 0 || BulkRead(device, Pipe::FirstIn, buffer + nCtrl, nPipe2)) &&
           (nPipe3 == 0 || BulkRead(device, Pipe::SecondIn, buffer + nCtrl + nPipe2, nPipe3));
}

} // namespace

int UsbAdapter::WriteIic(Channel channel, IicAddress address, int count, const Byte* data) noexcept
{
    if (channel >= kChannelCount)
        return 0;

    const int written = ControlWrite(m_deviceHandle.Get(), channel, address, count, data);
    LogTransfer(true, written == count, data, count);
    return written;
}

int UsbAdapter::ReadIic(Channel channel, IicAddress address, int count, Byte* buffer) noexcept
{
    if (channel >= kChannelCount)
        return 0;

    const int read = ControlRead(m_deviceHandle.Get(), channel, address, count, buffer);
    LogTransfer(false, read == count, buffer, count);
    return read;
}

int UsbAdapter::ControlWrite(HANDLE device, Channel channel, IicAddress address, int count, const Byte* data) noexcept
{
    if (!data || count < 0 || count > kMaxWriteSize)
        return 0;

    const bool written = count == kShortWriteSize
                             ? WriteShort(device, channel, address, data)
                             : EchoCheck(device) && WriteLong(device, channel, address, count, data);
    return written ? count : 0;
}

int UsbAdapter::ControlRead(HANDLE device, Channel channel, IicAddress address, int count, Byte* buffer) noexcept
{
    if (!buffer || count < 1 || count > kMaxReadSize)
        return 0;

    return EchoCheck(device) && ReadLong(device, channel, address, count, buffer) ? count : 0;
}
