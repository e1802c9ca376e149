// The SPI flash of new chips, which is reached only through the chip.
#include "Communication/device/ChipAccess.h"

#include "Communication/device/PagedBlock.h"
#include "Communication/device/Variant.h"

#include <algorithm>
#include <tuple>

using namespace chip;

namespace
{

constexpr int kLargestPageRead = UsbAdapter::MaxTransfer(false) - kReplyPrefix;
constexpr int kLargestPageWrite = UsbAdapter::MaxTransfer(true) - 1;

constexpr int kPlugInReadyChecks = 11;
constexpr int kComServerReadyChecks = 100;
constexpr int kPageStatusReads = 10;

constexpr Instruction ServiceWord(int word)
{
    return WithWord(kOpService, word);
}

// A page is addressed in words, so with an odd page size a read would be off by a byte.
constexpr bool IsFlashBlock(const PagedBlock& block, const Byte* bytes)
{
    return block.IsValid(kFlashAddressSpace, bytes) && block.pageSize % 2 == 0;
}

[[nodiscard]] bool SendPageAddress(const DebugPort& port, int service, int pageStart) noexcept
{
    return port.Send({SetAddress(service), {kOpService, 0x00, ByteOf(pageStart, 2)}, ServiceWord(pageStart)});
}

[[nodiscard]] bool WaitForSelectedPage(const DebugPort& port) noexcept
{
    if (!port.Send({SetAddress(kReportStatus)}) || !port.Write(kOpService))
        return false;

    for (int read = 0; read < kPageStatusReads; ++read)
    {
        Byte reply[kReplyPrefix + kReady.size()]{};
        if (!port.Read(reply, sizeof reply))
            return false;
        if (std::equal(kReady.begin(), kReady.end(), reply + kReplyPrefix))
            return true;
    }
    return false;
}

template <class Check>
[[nodiscard]] bool Poll(int checks, Check isReady) noexcept
{
    for (int check = 0; check < checks; ++check)
    {
        if (isReady())
            return true;
        Sleep(1);
    }
    return false;
}

} // namespace

bool ChipAccess::SetupSPIController(Channel channel, ChipVersion version) noexcept
{
    if constexpr (kVariant == Variant::ComServer)
        Trace("\tSetupSPIController");
    constexpr RegisterWrite kControllerSetup =
        kVariant == Variant::ComServer ? kComServerControllerSetup : kPlugInControllerSetup;
    return Accepts(version) && (IsOldChip(version) || (Port(channel).Load(kFlashServiceSetup) &&
                                                       WriteRegister(channel, version, kControllerSetup)));
}

bool ChipAccess::GetSpiSettings(Channel channel, ChipVersion version, int* pageSize, int* addressBytes) noexcept
{
    Trace("\tGetSpiSettings");
    if (!IsNewChip(version) || !pageSize || !addressBytes)
        return false;

    const auto run = [&](const auto& writes) {
        const auto write = [&](const RegisterWrite& step) { return WriteRegister(channel, version, step); };
        return std::ranges::all_of(writes, write) && SpiReportsReady(channel, version);
    };
    RegisterBytes id{};
    if (!run(kBeginDetection) || !run(kAskIdentification) ||
        !ReadPerifSpace(channel, version, kIdentificationRegister, sizeof id, id.data()))
        return false;

    const auto* type = std::ranges::find_if(
        kFlashTypes, [&](const FlashType& known) { return known.b0 == id[0] && known.b1.value_or(id[1]) == id[1]; });
    if (type == std::end(kFlashTypes))
        return false;

    *pageSize = type->pageSize;
    *addressBytes = type->addressBytes;
    return true;
}

bool ChipAccess::ReadASPIPage(Channel channel, ChipVersion version, int pageSize, int address, int count,
                              Byte* buffer) noexcept
{
    TraceInPlugIn("\tReadASPIPage");
    if (!Accepts(version) || pageSize < 1 || address < 0 || count < 0 || count > kLargestPageRead || !buffer)
        return false;

    const int offset = address % pageSize;
    const int wordOffset = offset / 2;
    if (count > pageSize - 2 * wordOffset)
        return false;

    // Every step counts: after a lost one, the chip could answer with the bytes of the page selected before.
    const DebugPort port = Port(channel);
    bool selected = SendPageAddress(port, kSelectPageForRead, address - offset);
    if constexpr (kVariant == Variant::ComServer)
        selected = selected && WaitForSelectedPage(port) && port.Send({SetAddress(kReadFromPage)});

    Byte reply[kReplyPrefix + kLargestPageRead]{};
    if (!selected || !port.Send({ServiceWord(wordOffset)}) || !port.Write(kOpService) ||
        !port.Read(reply, kReplyPrefix + count))
        return false;

    std::copy_n(reply + kReplyPrefix, count, buffer);
    return true;
}

bool ChipAccess::ReadSPISpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                              Byte* buffer) noexcept
{
    Trace("\tReadSPISpace");
    const PagedBlock block{pageSize, address, count};
    if (!Accepts(version) || !IsFlashBlock(block, buffer))
        return false;

    if constexpr (kVariant == Variant::PlugIn)
    {
        if (!WaitForSpi(channel, version))
            return false;
    }

    return block.ForEachPiece([&](const PagedBlock::Piece& piece) {
        if constexpr (kVariant == Variant::ComServer)
        {
            if (!WaitForSpi(channel, version))
                return false;
        }

        // The flash is read in whole 16-bit words.
        const int odd = piece.address % 2;
        const int length = (odd + piece.count + 1) / 2 * 2;
        Byte words[kLargestPageRead];
        if (!ReadASPIPage(channel, version, pageSize, piece.address - odd, length, words))
            return false;
        std::copy_n(words + odd, piece.count, buffer + piece.offset);
        return true;
    });
}

bool ChipAccess::WriteASPIPage(Channel channel, ChipVersion version, int pageSize, int pageStart, int count,
                               const Byte* data) noexcept
{
    TraceInPlugIn("\tWriteASPIPage");
    if (!IsNewChip(version) || pageSize < 1 || count != pageSize || count > kLargestPageWrite ||
        pageStart % pageSize != 0)
        return false;

    const DebugPort port = Port(channel);
    return SendPageAddress(port, kFillPage, pageStart) && port.Write(kOpService, data, count) &&
           port.Send(kProgramPage);
}

bool ChipAccess::WriteSPISpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                               const Byte* data) noexcept
{
    Trace("\tWriteSPISpace");
    const PagedBlock block{pageSize, address, count};
    if (!IsNewChip(version) || !IsFlashBlock(block, data))
        return false;

    const auto writePiece = [&](const PagedBlock::Piece& piece) {
        if (!WaitForSpi(channel, version))
            return false;

        // The flash is written in whole pages, so a smaller piece is merged into what its page holds.
        const int offset = piece.address % pageSize;
        const int pageStart = piece.address - offset;
        const Byte* page = data + piece.offset;
        Byte merged[kLargestPageRead];
        if (piece.count < pageSize)
        {
            if (!ReadASPIPage(channel, version, pageSize, pageStart, pageSize, merged))
                return false;
            std::copy_n(page, piece.count, merged + offset);
            page = merged;
        }

        if constexpr (kVariant == Variant::ComServer)
        {
            if (!WaitForSpi(channel, version))
                return false;
        }
        return WriteASPIPage(channel, version, pageSize, pageStart, pageSize, page);
    };

    const bool enabled = SpiWriteEnable(channel, version);
    const bool written = enabled && block.ForEachPiece(writePiece);
    if constexpr (kVariant == Variant::ComServer)
    {
        if (!enabled)
            return false;
        if (!WaitForSpi(channel, version))
            return count < 1; // a flash that stays busy has not confirmed its last page
    }
    SpiWriteDisable(channel, version);
    return written;
}

bool ChipAccess::SpiReportsReady(Channel channel, ChipVersion version) noexcept
{
    RegisterBytes status{};
    return IsNewChip(version) && ReadPerifSpace(channel, version, kStatusRegister, sizeof status, status.data()) &&
           status == kReady;
}

bool ChipAccess::IsSpiReady(Channel channel, ChipVersion version) noexcept
{
    if constexpr (kVariant == Variant::ComServer)
        return Poll(kComServerReadyChecks, [&] { return SpiReportsReady(channel, version); });
    return SpiReportsReady(channel, version);
}

bool ChipAccess::WaitForSpi(Channel channel, ChipVersion version) noexcept
{
    if constexpr (kVariant == Variant::PlugIn)
        return Poll(kPlugInReadyChecks, [&] { return IsSpiReady(channel, version); });
    return IsSpiReady(channel, version);
}

bool ChipAccess::SpiWriteEnable(Channel channel, ChipVersion version) noexcept
{
    return SpiWriteEnableRegister(channel, version) && SpiWriteEnableCommand(channel, version);
}

bool ChipAccess::SpiWriteEnableRegister(Channel channel, ChipVersion version) noexcept
{
    return IsNewChip(version) && WriteRegister(channel, version, kEnableWriting);
}

bool ChipAccess::SpiWriteEnableCommand(Channel channel, ChipVersion version) noexcept
{
    return IsNewChip(version) && Port(channel).Send(kEnableCommand);
}

void ChipAccess::SpiWriteDisable(Channel channel, ChipVersion version) noexcept
{
    // The result of a write tells whether the data is stored, which a failure here does not change.
    std::ignore = SpiWriteDisableCommand(channel, version) && SpiWriteDisableRegister(channel, version);
}

bool ChipAccess::SpiWriteDisableRegister(Channel channel, ChipVersion version) noexcept
{
    return IsNewChip(version) && WriteRegister(channel, version, kDisableWriting);
}

bool ChipAccess::SpiWriteDisableCommand(Channel channel, ChipVersion version) noexcept
{
    return IsNewChip(version) && Port(channel).Send(kDisableCommand);
}
