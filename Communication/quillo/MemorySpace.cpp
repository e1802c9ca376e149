#include "Communication/quillo/MemorySpace.h"

#include "Communication/quillo/ProtocolError.h"

#include <algorithm>
#include <climits>
#include <new>

namespace
{

constexpr int kEepromPageSize = 64;

bool ReadEeprom(const MemoryBlock& block, Byte* buffer)
{
    return block.chip.ReadEEPSpace(block.channel, block.version, block.pageSize, block.address, block.byteCount, buffer,
                                   block.bufferSize);
}

bool WriteEeprom(const MemoryBlock& block, const Byte* data)
{
    return block.chip.WriteEEPSpace(block.channel, block.version, block.pageSize, block.address, block.byteCount, data);
}

// An L RAM word is the Y word and the X word at one address, side by side. The halves travel one after the other, Y
// first; a failure of the X half has a text of its own.
struct LramHalves
{
    explicit LramHalves(const MemoryBlock& whole)
        : half{whole.chip, whole.channel, whole.version, whole.address, whole.byteCount / 2, whole.wordSize / 2},
          y(new (std::nothrow) Byte[half.byteCount]), x(new (std::nothrow) Byte[half.byteCount])
    {
    }

    MemoryBlock half;
    std::unique_ptr<Byte[]> y;
    std::unique_ptr<Byte[]> x;
};

bool ReadLram(const MemoryBlock& block, Byte* buffer)
{
    const auto [half, y, x] = LramHalves(block);
    if (!y || !x || !Ram<&ChipAccess::ReadYramSpace>(half, y.get()))
        return false;
    if (!Ram<&ChipAccess::ReadXramSpace>(half, x.get()))
        ThrowProtocolError(ProtocolOperation::Access, "Read to XYRAMSpcace failed.");

    for (int offset = 0; offset < half.byteCount; offset += half.wordSize)
    {
        std::copy_n(&y[offset], half.wordSize, buffer + 2 * offset);
        std::copy_n(&x[offset], half.wordSize, buffer + 2 * offset + half.wordSize);
    }
    return true;
}

bool WriteLram(const MemoryBlock& block, const Byte* data)
{
    const auto [half, y, x] = LramHalves(block);
    if (!y || !x)
        return false;

    for (int offset = 0; offset < half.byteCount; offset += half.wordSize)
    {
        std::copy_n(data + 2 * offset, half.wordSize, &y[offset]);
        std::copy_n(data + 2 * offset + half.wordSize, half.wordSize, &x[offset]);
    }

    if (!Ram<&ChipAccess::WriteYramSpace>(half, y.get()))
        return false;
    if (!Ram<&ChipAccess::WriteXramSpace>(half, x.get()))
        ThrowProtocolError(ProtocolOperation::Access, "Write to XYRAMSpcace failed.");
    return true;
}

// Hosts know the texts as they are spelt here.
// clang-format off
constexpr MemorySpace kSpaces[] = {
    {"PRAMSpace", 4, Ram<&ChipAccess::ReadPramSpace>, Ram<&ChipAccess::WritePramSpace>,
     "Read to PRAMSpcace failed.", "Write to PRAMSpcace failed."},
    {"XRAMSpace", 2, Ram<&ChipAccess::ReadXramSpace>, Ram<&ChipAccess::WriteXramSpace>,
     "Read to XRAMSpcace failed.", "Write to XRAMSpcace failed."},
    {"YRAMSpace", 2, Ram<&ChipAccess::ReadYramSpace>, Ram<&ChipAccess::WriteYramSpace>,
     "Read to YRAMSpcace failed.", "Write to YRAMSpcace failed."},
    {"LRAMSpace", 4, ReadLram, WriteLram,
     "Read to YXRAMSpcace failed.", "Write to YXRAMSpcace failed."},
    {"AnalogChipSpace", 1, Adc<&ChipAccess::ReadAdcSpace>, Adc<&ChipAccess::WriteAdcSpace>,
     "Read to ADC failed.", "Write to ADC failed."},
    {"PERIPHERALSpace", 2, Registers<&ChipAccess::ReadPerifSpace>, Registers<&ChipAccess::WritePerifSpace>,
     "Read to peripheral space failed.", "Write to peripheral space failed."},
    {"EEPROMSpace", 1, ReadEeprom, WriteEeprom,
     "Read to EEPROM failed.", "Write to EEPROM failed."},
};
// clang-format on

template <class Bytes>
bool Move(BlockCommand<Bytes> command, MemoryBlock block, unsigned int count, int wordSize, Bytes* bytes)
{
    const std::optional<int> byteCount = MemorySpace::ByteCount(count, wordSize);
    if (!byteCount || (!bytes && *byteCount > 0))
        return false;

    block.byteCount = *byteCount;
    block.wordSize = wordSize;
    block.pageSize = kEepromPageSize;
    return command(block, bytes);
}

} // namespace

const MemorySpace* MemorySpace::Find(std::string_view name)
{
    const MemorySpace* space = std::ranges::find(kSpaces, name, &MemorySpace::name);
    return space != std::end(kSpaces) ? space : nullptr;
}

std::optional<int> MemorySpace::ByteCount(unsigned int count, int wordSize)
{
    if (count > static_cast<unsigned int>(INT_MAX / wordSize))
        return std::nullopt;
    return static_cast<int>(count) * wordSize;
}

void MemorySpace::Read(const MemoryBlock& block, unsigned int count, Byte* buffer) const
{
    if (!Move(read, block, count, wordSize, buffer))
        ThrowProtocolError(ProtocolOperation::Access, readFailure);
}

void MemorySpace::Write(const MemoryBlock& block, unsigned int count, const Byte* data) const
{
    if (!Move(write, block, count, wordSize, data))
        ThrowProtocolError(ProtocolOperation::Access, writeFailure);
}
