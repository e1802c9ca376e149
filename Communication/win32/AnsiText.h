// Conversions between wide text and the ANSI code page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win32
{

[[nodiscard]] inline std::wstring ToWide(std::string_view text)
{
    const auto convert = [&](wchar_t* buffer, int size) {
        return MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), buffer, size);
    };
    std::wstring wide(convert(nullptr, 0), L'\0');
    convert(wide.data(), static_cast<int>(wide.size()));
    return wide;
}

[[nodiscard]] inline std::string ToAnsi(std::wstring_view text)
{
    const auto convert = [&](char* buffer, int size) {
        return WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), buffer, size, nullptr,
                                   nullptr);
    };
    std::string ansi(convert(nullptr, 0), '\0');
    convert(ansi.data(), static_cast<int>(ansi.size()));
    return ansi;
}

} // namespace win32
