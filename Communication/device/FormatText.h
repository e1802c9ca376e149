// printf-style formatting into a buffer of fixed size, for texts that must neither allocate nor fail.
#pragma once

#include <array>
#include <cstdio>

// A longer text is cut to Size - 1 characters.
template <std::size_t Size, class... Arguments>
[[nodiscard]] std::array<char, Size> FormatText(const char* format, Arguments... arguments) noexcept
{
    std::array<char, Size> text{};
    std::snprintf(text.data(), text.size(), format, arguments...);
    return text;
}
