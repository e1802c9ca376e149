#include "simulator/adapter/Transcript.h"

#include <cstdio>

namespace sim
{

std::string Hex(unsigned number)
{
    char digits[sizeof "FFFFFFFF"];
    std::snprintf(digits, sizeof digits, "%02X", number);
    return digits;
}

std::string Hex(ByteView bytes)
{
    const bool shortened = bytes.size() > 10;
    std::string text;
    for (const std::uint8_t byte : shortened ? bytes.first(2) : bytes)
        text += (text.empty() ? "" : " ") + Hex(byte);
    return shortened ? text + " .. (" + std::to_string(bytes.size()) + " bytes)" : text;
}

} // namespace sim
