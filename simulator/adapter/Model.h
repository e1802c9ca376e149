// What all models of the hardware share. They take nothing from the product's headers, so that a wrong constant
// there cannot agree with itself.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace sim
{

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using ByteBuffer = std::span<std::uint8_t>;

// Virtual time in milliseconds.
struct Clock
{
    std::uint32_t now = 0x1200;

    [[nodiscard]] bool IsBefore(std::uint32_t time) const { return static_cast<std::int32_t>(now - time) < 0; }
};

// A request or a sequence that the hardware would not understand.
struct Violation : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

inline void Expect(bool understood, const char* complaint)
{
    if (!understood)
        throw Violation(complaint);
}

// The little-endian 16-bit number at an offset.
inline unsigned WordAt(ByteView bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8U;
}

// Bytes without a pattern that a misplaced transfer could match; the same for the same seed.
inline Bytes Noise(std::size_t count, std::uint32_t seed)
{
    Bytes bytes(count);
    for (auto& byte : bytes)
    {
        seed = seed * 1664525 + 1013904223;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

} // namespace sim
