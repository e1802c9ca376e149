// The system's text for an error, as failure messages end with it.
#pragma once

#include <windows.h>

#include <string>

inline std::string SystemText(DWORD error)
{
    char text[256] = "no text for this error";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, sizeof text, nullptr);
    return text;
}
