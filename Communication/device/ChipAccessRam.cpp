// X, Y and P RAM, and the ADC space.
#include "Communication/device/ChipAccess.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

using namespace chip;

namespace
{

constexpr PramServices PramServicesOf(ChipVersion version)
{
    return IsNewChip(version) ? kNewPramServices : kOldPramServices;
}

[[nodiscard]] bool SelectDataRam(const DebugPort& port, int address) noexcept
{
    return port.Send({WithWord(kOpSetValue, 0), SetAddress(address)});
}

[[nodiscard]] bool SelectPram(const DebugPort& port, int address, int service) noexcept
{
    return port.Send({SetAddress(kPramPointer), WithWord(kOpSetPramAddress, address), SetAddress(service)});
}

// Calls transfer(word address, bytes, byte count) for one chunk after the other, until one fails.
template <class Bytes, class Transfer>
[[nodiscard]] bool ForEachChunk(int address, int byteCount, Bytes* block, int wordSize, Transfer transfer) noexcept
{
    if (wordSize < 1)
        return false;

    // A write gives up one whole word of each chunk to make room for its opcode byte.
    constexpr bool kIsWrite = std::is_const_v<Bytes>;
    const int largest = (UsbAdapter::MaxTransfer(kIsWrite) / wordSize - (kIsWrite ? 1 : 0)) * wordSize;
    if (largest < 1 || (byteCount > 0 && (byteCount % wordSize != 0 || !block)))
        return false;

    for (int done = 0; done < byteCount;)
    {
        const int size = std::min(byteCount - done, largest);
        const auto wordAddress = static_cast<std::uint16_t>(static_cast<unsigned>(address) + done / wordSize);
        if (!transfer(wordAddress, block + done, size))
            return false;
        done += size;
    }
    return true;
}

// X and Y RAM differ only in their opcodes.
auto DataRamReader(DebugPort port, Opcode op) noexcept
{
    return [=](int address, Byte* chunk, int size) {
        return SelectDataRam(port, address) && port.Send({WithWord(op, 0)}) && port.Read(chunk, size);
    };
}

auto DataRamWriter(DebugPort port, Opcode op) noexcept
{
    return [=](int address, const Byte* chunk, int size) {
        return SelectDataRam(port, address) && port.Write(op, chunk, size);
    };
}

auto PramReader(DebugPort port, ChipVersion version) noexcept
{
    return [=](int address, Byte* chunk, int size) {
        return SelectPram(port, address, PramServicesOf(version).read) && port.Send({kStartPramRead}) &&
               port.Read(chunk, size);
    };
}

auto PramWriter(DebugPort port, ChipVersion version) noexcept
{
    return [=](int address, const Byte* chunk, int size) {
        return SelectPram(port, address, PramServicesOf(version).write) && port.Write(kOpService, chunk, size);
    };
}

// An old chip's ADC is always on the bus.
[[nodiscard]] bool SwitchAdcAccess(const ChannelLink& link, ChipVersion version, Byte setting) noexcept
{
    return IsOldChip(version) || (IsNewChip(version) && link.Write(kControlDevice, {kAdcSwitch, setting}));
}

} // namespace

bool ChipAccess::ReadXramSpace(Channel channel, ChipVersion version, int address, int byteCount, Byte* buffer,
                               int wordSize) noexcept
{
    Trace("\tReadXramSpace");
    return Accepts(version) &&
           ForEachChunk(address, byteCount, buffer, wordSize, DataRamReader(Port(channel), kOpReadXram));
}

bool ChipAccess::ReadYramSpace(Channel channel, ChipVersion version, int address, int byteCount, Byte* buffer,
                               int wordSize) noexcept
{
    Trace("\tReadYramSpace");
    return Accepts(version) &&
           ForEachChunk(address, byteCount, buffer, wordSize, DataRamReader(Port(channel), kOpReadYram));
}

bool ChipAccess::ReadPramSpace(Channel channel, ChipVersion version, int address, int byteCount, Byte* buffer,
                               int wordSize) noexcept
{
    Trace("\tReadPramSpace");
    return Accepts(version) && ForEachChunk(address, byteCount, buffer, wordSize, PramReader(Port(channel), version));
}

bool ChipAccess::WriteXramSpace(Channel channel, ChipVersion version, int address, int byteCount, const Byte* data,
                                int wordSize) noexcept
{
    Trace("\tWriteXramSpace");
    return Accepts(version) &&
           ForEachChunk(address, byteCount, data, wordSize, DataRamWriter(Port(channel), kOpWriteXram));
}

bool ChipAccess::WriteYramSpace(Channel channel, ChipVersion version, int address, int byteCount, const Byte* data,
                                int wordSize) noexcept
{
    Trace("\tWriteYramSpace");
    return Accepts(version) &&
           ForEachChunk(address, byteCount, data, wordSize, DataRamWriter(Port(channel), kOpWriteYram));
}

bool ChipAccess::WritePramSpace(Channel channel, ChipVersion version, int address, int byteCount, const Byte* data,
                                int wordSize) noexcept
{
    Trace("\tWritePramSpace");
    return Accepts(version) && ForEachChunk(address, byteCount, data, wordSize, PramWriter(Port(channel), version));
}

bool ChipAccess::AdcAccessOn(Channel channel, ChipVersion version) noexcept
{
    return SwitchAdcAccess(Link(channel), version, kAdcAccessOn);
}

bool ChipAccess::AdcAccessOff(Channel channel, ChipVersion version) noexcept
{
    return SwitchAdcAccess(Link(channel), version, kAdcAccessOff);
}

// After a failed transfer, access stays on and the channel in its base mode until a later command changes them.
template <class Transfer>
bool ChipAccess::WithAdcAccess(Channel channel, ChipVersion version, Transfer transfer) noexcept
{
    return AdcAccessOn(channel, version) && transfer() && AdcAccessOff(channel, version) &&
           (IsOldChip(version) || Link(channel).SetMode(kNewChipMode));
}

bool ChipAccess::ReadAdcSpace(Channel channel, ChipVersion version, int /*address*/, int count, Byte* buffer) noexcept
{
    Trace("\tReadAdcSpace");
    if (!Accepts(version) || count < 0 || count > UsbAdapter::MaxTransfer(false))
        return false;

    const ChannelLink link = Link(channel);
    return link.SetMode(kBaseMode) && WithAdcAccess(channel, version, [&] { return link.Read(kAdc, buffer, count); });
}

bool ChipAccess::WriteAdcSpace(Channel channel, ChipVersion version, int /*address*/, int count,
                               const Byte* data) noexcept
{
    Trace("\tWriteAdcSpace");
    if (!Accepts(version) || count < 0 || count > UsbAdapter::MaxTransfer(true))
        return false;

    const ChannelLink link = Link(channel);
    std::ignore = link.SetMode(kBaseMode); // the write is tried in any mode, and reports for itself
    return WithAdcAccess(channel, version, [&] { return link.Write(kAdc, data, count); });
}
