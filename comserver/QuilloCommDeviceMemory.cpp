// Reading and writing a memory space that the host describes with its own objects.
#include "comserver/QuilloCommDevice.h"

#include "Communication/device/MemoryBlock.h"
#include "Communication/win32/AnsiText.h"
#include "comserver/HostCalls.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace
{

template <class Bytes>
using PagedCommand = bool (ChipAccess::*)(Channel, ChipVersion, int, int, int, Bytes*) noexcept;

template <class Bytes, PagedCommand<Bytes> EepromCommand, PagedCommand<Bytes> FlashCommand>
bool NonVolatile(const MemoryBlock& block, Bytes* bytes)
{
    const auto command = IsNewChip(block.version) ? FlashCommand : EepromCommand;
    return (block.chip.*command)(block.channel, block.version, block.pageSize, block.address, block.byteCount, bytes);
}

struct Space
{
    std::wstring_view name;
    BlockCommand<Byte> read;
    BlockCommand<const Byte> write;
    bool hasPages = false;
};

constexpr Space kSpaces[] = {
    {L"PRAM", Ram<&ChipAccess::ReadPramSpace>, Ram<&ChipAccess::WritePramSpace>},
    {L"XRAM", Ram<&ChipAccess::ReadXramSpace>, Ram<&ChipAccess::WriteXramSpace>},
    {L"YRAM", Ram<&ChipAccess::ReadYramSpace>, Ram<&ChipAccess::WriteYramSpace>},
    {L"AnalogChip", Adc<&ChipAccess::ReadAdcSpace>, Adc<&ChipAccess::WriteAdcSpace>},
    {L"Peripheral", Registers<&ChipAccess::ReadPerifSpace>, Registers<&ChipAccess::WritePerifSpace>},
    {L"EEPROM", NonVolatile<Byte, &ChipAccess::ReadEEPSpace, &ChipAccess::ReadSPISpace>,
     NonVolatile<const Byte, &ChipAccess::WriteEEPSpace, &ChipAccess::WriteSPISpace>, true},
};

// Completes the block from the host's objects, and checks that it lies within its space.
HRESULT Describe(MemoryBlock& block, IHybrid* hybrid, IMemorySpace* space, const void* buffer)
{
    if (const HRESULT result = GetChipVersion(hybrid, block.version); FAILED(result))
        return result;
    if (!space)
        return E_INVALIDARG;

    LONG wordCount = 0;
    if (const HRESULT result = space->get_WordCount(&wordCount); FAILED(result))
        return result;

    LONG bits = 0;
    const HRESULT result = space->get_BitsPerWord(&bits);
    block.wordSize = bits / 8;
    if (block.wordSize < 1)
        return E_INVALIDARG;
    if (FAILED(result))
        return result;

    const long long words = block.byteCount / block.wordSize;
    const bool valid = block.byteCount % block.wordSize == 0 && words >= 1 && block.address >= 0 &&
                       block.address + words <= wordCount && buffer;
    return valid ? S_OK : E_INVALIDARG;
}

// A space that does not tell its name has the empty one, which matches none.
void FetchName(IMemorySpace* space, Bstr& name)
{
    if (space)
        std::ignore = space->get_Name(name.Receive());
}

// The host expects few kinds of failure from a transfer; any other, its own objects' included, is the driver's.
HRESULT AsTransferResult(HRESULT result)
{
    const bool expected = result == E_INVALIDARG || result == VN_E_NOTINITIALIZED || result == VN_E_HINOTCONNECTED;
    return SUCCEEDED(result) || expected ? result : DriverFailed();
}

} // namespace

template <class Bytes>
HRESULT QuilloCommDevice::Transfer(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                   LONG byteCount, Bytes* buffer) noexcept
{
    constexpr bool kIsWrite = std::is_const_v<Bytes>;
    constexpr const char* kMethod = kIsWrite ? "Write" : "Read";

    Bstr name;
    const auto move = [&](Channel channel) {
        MemoryBlock block{.chip = m_chip, .channel = channel, .address = address, .byteCount = byteCount};
        if (const HRESULT result = Describe(block, hybrid, memorySpace, buffer); FAILED(result))
            return result;

        // A host sees a read ask for the name a second time; a write goes by the name in its entry line.
        if constexpr (!kIsWrite)
            FetchName(memorySpace, name);
        const Space* space = std::ranges::find(kSpaces, name.Text(), &Space::name);
        if (space == std::end(kSpaces))
            return E_INVALIDARG;

        LONG pageSize = 0;
        if (const HRESULT result = space->hasPages ? memorySpace->get_WordsPerPage(&pageSize) : S_OK; FAILED(result))
            return result;
        block.pageSize = pageSize;

        if constexpr (kIsWrite)
            return CommandResult(space->write(block, buffer));
        else
            return CommandResult(space->read(block, buffer));
    };

    return LockDevice([&] {
        FetchName(memorySpace, name);
        if (!memorySpace)
        {
            LogMethodEntry(kMethod);
        }
        else if (m_chip.IsLogging())
        {
            LogMethodEntry(FormatText<128>("%s %s", kMethod, win32::ToAnsi(name.Text()).c_str()).data());
            m_chip.TraceValue("\tAddress = 0x%04lX", address);
            m_chip.TraceValue("\tNoOfBytes = %ld", byteCount);
        }
        return AsTransferResult(OnOpenedChannel(channelIndex, move));
    });
}

HRESULT QuilloCommDevice::Read(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                               LONG byteCount, BYTE* buffer)
{
    return Transfer<Byte>(channelIndex, hybrid, memorySpace, address, byteCount, buffer);
}

HRESULT QuilloCommDevice::Write(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                LONG byteCount, BYTE* buffer)
{
    return Transfer<const Byte>(channelIndex, hybrid, memorySpace, address, byteCount, buffer);
}
