// The vocabulary that all floors of the device layer share.
#pragma once

#include <cstdint>

using Byte = std::uint8_t;

// One of the adapter's two I2C channels.
using Channel = std::uint32_t;
constexpr Channel kRightChannel = 0;
constexpr Channel kLeftChannel = 1;
constexpr Channel kChannelCount = 2;

// A 7-bit I2C device address.
using IicAddress = std::uint32_t;

// The major version in the high 16 bits, the minor version in the low 16.
using ChipVersion = std::int32_t;
constexpr ChipVersion kChipVersion1 = 0x10005;
constexpr ChipVersion kChipVersion2 = 0x20000;
constexpr ChipVersion kFirstNewChipVersion = 0x30002;

// Old chips are stopped by the control lines and have an I2C EEPROM.
constexpr bool IsOldChip(ChipVersion version)
{
    return version == kChipVersion1 || version == kChipVersion2;
}

// New chips have a chip control device and an SPI flash.
constexpr bool IsNewChip(ChipVersion version)
{
    return version >= kFirstNewChipVersion;
}

// Byte `index` of a number, counted from the least significant one.
template <class Integer>
constexpr Byte ByteOf(Integer value, int index)
{
    return static_cast<Byte>(static_cast<std::uint32_t>(value) >> (8 * index));
}

template <class Low, class High>
constexpr std::uint16_t MakeWord(Low low, High high)
{
    return static_cast<std::uint16_t>(ByteOf(high, 0) << 8 | ByteOf(low, 0));
}
