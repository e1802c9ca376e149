// Reading and writing a memory space that the host describes with its own objects.
#include "comserver/QuilloCommDevice.h"

#include "Communication/win32/AnsiText.h"
#include "comserver/HostCalls.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace
{

struct Block
{
    ChipAccess& chip;
    Channel channel;
    IMemorySpace* space;
    int address;
    int byteCount;
    ChipVersion version = 0;
    int wordSize = 0;
};

template <auto Command, class Bytes>
HRESULT Ram(const Block& block, Bytes* bytes)
{
    return CommandResult(
        (block.chip.*Command)(block.channel, block.version, block.address, block.byteCount, bytes, block.wordSize));
}

template <auto Command, class Bytes>
HRESULT Adc(const Block& block, Bytes* bytes)
{
    return CommandResult((block.chip.*Command)(block.channel, block.version, block.address, block.byteCount, bytes));
}

template <auto Command, class Bytes>
HRESULT Registers(const Block& block, Bytes* bytes)
{
    for (int word = 0; word < block.byteCount / block.wordSize; ++word)
    {
        if (!(block.chip.*Command)(block.channel, block.version, block.address + word, block.wordSize,
                                   bytes + word * block.wordSize))
            return DriverFailed();
    }
    return S_OK;
}

template <class Bytes>
using PagedCommand = bool (ChipAccess::*)(Channel, ChipVersion, int, int, int, Bytes*) noexcept;

template <class Bytes, PagedCommand<Bytes> EepromCommand, PagedCommand<Bytes> FlashCommand>
HRESULT NonVolatile(const Block& block, Bytes* bytes)
{
    LONG pageSize = 0;
    if (const HRESULT result = block.space->get_WordsPerPage(&pageSize); FAILED(result))
        return result;

    const auto command = IsNewChip(block.version) ? FlashCommand : EepromCommand;
    return CommandResult(
        (block.chip.*command)(block.channel, block.version, pageSize, block.address, block.byteCount, bytes));
}

struct Space
{
    std::wstring_view name;
    HRESULT (*read)(const Block&, Byte*);
    HRESULT (*write)(const Block&, const Byte*);
};

constexpr Space kSpaces[] = {
    {L"PRAM", Ram<&ChipAccess::ReadPramSpace>, Ram<&ChipAccess::WritePramSpace>},
    {L"XRAM", Ram<&ChipAccess::ReadXramSpace>, Ram<&ChipAccess::WriteXramSpace>},
    {L"YRAM", Ram<&ChipAccess::ReadYramSpace>, Ram<&ChipAccess::WriteYramSpace>},
    {L"AnalogChip", Adc<&ChipAccess::ReadAdcSpace>, Adc<&ChipAccess::WriteAdcSpace>},
    {L"Peripheral", Registers<&ChipAccess::ReadPerifSpace>, Registers<&ChipAccess::WritePerifSpace>},
    {L"EEPROM", NonVolatile<Byte, &ChipAccess::ReadEEPSpace, &ChipAccess::ReadSPISpace>,
     NonVolatile<const Byte, &ChipAccess::WriteEEPSpace, &ChipAccess::WriteSPISpace>},
};

// Completes the block from the host's objects, and checks that it lies within its space.
HRESULT Describe(Block& block, IHybrid* hybrid, const void* buffer)
{
    if (const HRESULT result = GetChipVersion(hybrid, block.version); FAILED(result))
        return result;
    if (!block.space)
        return E_INVALIDARG;

    LONG wordCount = 0;
    if (const HRESULT result = block.space->get_WordCount(&wordCount); FAILED(result))
        return result;

    LONG bits = 0;
    const HRESULT result = block.space->get_BitsPerWord(&bits);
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
        Block block{m_chip, channel, memorySpace, address, byteCount};
        if (const HRESULT result = Describe(block, hybrid, buffer); FAILED(result))
            return result;

        if constexpr (!kIsWrite)
            FetchName(memorySpace, name);
        const Space* space = std::ranges::find(kSpaces, name.Text(), &Space::name);
        if (space == std::end(kSpaces))
            return E_INVALIDARG;

        if constexpr (kIsWrite)
            return space->write(block, buffer);
        else
            return space->read(block, buffer);
    };

    return LockDevice([&] {
        if (memorySpace)
        {
            FetchName(memorySpace, name);
            LogMethodEntry(FormatText<128>("%s %s", kMethod, win32::ToAnsi(name.Text()).c_str()).data());
            m_chip.TraceValue("\tAddress = 0x%04lX", address);
            m_chip.TraceValue("\tNoOfBytes = %ld", byteCount);
        }
        else
        {
            LogMethodEntry(kMethod);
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
