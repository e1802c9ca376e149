// The I2C EEPROM of old chips.
#include "Communication/device/ChipAccess.h"

#include "Communication/device/DebugPrint.h"
#include "Communication/device/PagedBlock.h"
#include "Communication/device/Variant.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

using namespace chip;

namespace
{

// The EEPROM does not answer while it programs a page.
constexpr DWORD kPageWriteMs = 21;

} // namespace

bool ChipAccess::ReadAnEEPPage(Channel channel, ChipVersion version, int pageSize, int address, int count,
                               Byte* buffer) noexcept
{
    TraceInPlugIn("\t\tReadAnEEPPage");
    const ChannelLink link = Link(channel);
    return IsOldChip(version) && pageSize >= 1 && count <= pageSize &&
           link.Write(kEeprom, {ByteOf(address, 1), ByteOf(address, 0)}) && link.Read(kEeprom, buffer, count);
}

bool ChipAccess::ReadEEPSpace(Channel channel, ChipVersion version, int pageSize, int address, int count, Byte* buffer,
                              unsigned bufferSize) noexcept
{
    Trace("\tReadEEPSpace");
    TraceValue("\t\tAddress = %d", address);
    TraceValue("\t\tNoOfBytes = %d", count);
    TraceValue("\t\tdatapointer = %lld", static_cast<long long>(reinterpret_cast<std::intptr_t>(buffer)));
    TraceValue("\t\tPageSize = %d", pageSize);
    TraceValue("\t\tBuffersize = %d", static_cast<int>(bufferSize));
    return buffer && std::cmp_less_equal(count, bufferSize) &&
           ReadEEPSpace(channel, version, pageSize, address, count, buffer);
}

bool ChipAccess::ReadEEPSpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                              Byte* buffer) noexcept
{
    const PagedBlock block{pageSize, address, count};
    if (!m_adapter || !IsOldChip(version) || !block.IsValid(kEepromAddressSpace, buffer))
        return false;

    return block.ForEachPiece([&](const PagedBlock::Piece& piece) {
        if constexpr (kVariant == Variant::PlugIn)
            return ReadAnEEPPage(channel, version, pageSize, piece.address, piece.count, buffer + piece.offset);

        // The COM server hands out nothing of a piece that arrived only in part.
        Byte scratch[kMaxReadSize]{};
        if (piece.count > kMaxReadSize ||
            !ReadAnEEPPage(channel, version, pageSize, piece.address, piece.count, scratch))
            return false;
        std::copy_n(scratch, piece.count, buffer + piece.offset);
        return true;
    });
}

bool ChipAccess::WriteAnEEPPage(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                const Byte* data) noexcept
{
    TraceInPlugIn("\tWriteAnEEPPage");
    // Bytes beyond the end of the page would wrap round to its start.
    return IsOldChip(version) && pageSize >= 1 && address >= 0 && count <= pageSize - address % pageSize &&
           Link(channel).Write(kEeprom, {ByteOf(address, 1), ByteOf(address, 0)}, data, count);
}

bool ChipAccess::WriteEEPSpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                               const Byte* data) noexcept
{
    TraceInPlugIn("\tWriteEEPSpace");
    const PagedBlock block{pageSize, address, count};
    if (!block.IsValid(kEepromAddressSpace, data))
        return false;

    const auto writePiece = [&](const PagedBlock::Piece& piece) {
        const auto attempt = [&] {
            const bool written =
                WriteAnEEPPage(channel, version, pageSize, piece.address, piece.count, data + piece.offset);
            Sleep(kPageWriteMs);
            return written;
        };
        if (attempt())
            return true;
        return attempt(); // the EEPROM may still have been busy with the page before
    };

    const bool written =
        IsOldChip(version) && RemoveEEPWriteProtection(channel, version) && block.ForEachPiece(writePiece);
    ReinsertEEPWriteProtection(channel, version);
    return written;
}

bool ChipAccess::RemoveEEPWriteProtection(Channel channel, ChipVersion version) noexcept
{
    TraceInPlugIn("\tRemoveEEPWriteProtection");
    const DebugPort port = Port(channel);
    const bool removed = IsOldChip(version) && port.Load(kProtectionControl) && port.Send(kLiftProtection);
    if constexpr (kVariant == Variant::PlugIn)
    {
        if (!removed)
            DebugPrint("RemoveEEPWriteProtection failed\n");
    }
    return removed;
}

void ChipAccess::ReinsertEEPWriteProtection(Channel channel, ChipVersion version) noexcept
{
    TraceInPlugIn("\tReinsertEEPWriteProtection");
    const DebugPort port = Port(channel);
    // The result of a write tells whether the data is stored, which a failure here does not change.
    std::ignore = IsOldChip(version) && port.Load(kProtectionControl) && port.Send(kReinsertProtection);
}
