#include "Communication/device/DebugPrint.h"

#include "Communication/device/Variant.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

namespace
{

constexpr int kMaxBufferSize = 16384;

void Output(const char* text, int size) noexcept
{
    if constexpr (kVariant == Variant::ComServer)
    {
        const std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[size]);
        if (wide && MultiByteToWideChar(CP_ACP, 0, text, -1, wide.get(), size) > 0)
            OutputDebugStringW(wide.get());
    }
    else
    {
        OutputDebugStringA(text);
    }
}

} // namespace

void DebugPrint(const char* format, ...) noexcept
{
    std::va_list arguments{};
    va_start(arguments, format);
    const int size = std::clamp(std::vsnprintf(nullptr, 0, format, arguments), 0, kMaxBufferSize - 1) + 1;
    va_end(arguments);

    const std::unique_ptr<char[]> text(new (std::nothrow) char[size]());
    if (!text)
        return;

    va_start(arguments, format);
    std::vsnprintf(text.get(), size, format, arguments);
    va_end(arguments);
    Output(text.get(), size);
}
