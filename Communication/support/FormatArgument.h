// Turns a value into an argument text of a call record: the name of its type, a colon and the value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace format_detail
{

template <class... Values>
std::string Printed(const char* format, Values... values)
{
    char text[32];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace format_detail

// All the digits of an address, in upper case; "%p" gives that only in some runtime libraries.
inline std::string FormatAddress(const void* address)
{
    return format_detail::Printed("%0*llX", static_cast<int>(2 * sizeof address),
                                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
}

inline std::string FormatArgument(const void* value)
{
    return "ptr:" + FormatAddress(value);
}

inline std::string FormatArgument(bool value)
{
    return value ? "bool:true" : "bool:false";
}

inline std::string FormatArgument(char value)
{
    return format_detail::Printed("char:%c", value);
}

inline std::string FormatArgument(unsigned char value)
{
    return "unsigned char:'\\" + std::to_string(value) + "'";
}

inline std::string FormatArgument(short value)
{
    return "short:" + std::to_string(value);
}

inline std::string FormatArgument(unsigned short value)
{
    return "unsigned short:" + std::to_string(value);
}

inline std::string FormatArgument(int value)
{
    return "int:" + std::to_string(value);
}

inline std::string FormatArgument(unsigned int value)
{
    return "unsigned int:" + std::to_string(value);
}

inline std::string FormatArgument(long value)
{
    return "long:" + std::to_string(value);
}

inline std::string FormatArgument(unsigned long value)
{
    return "unsigned long:" + std::to_string(value);
}

inline std::string FormatArgument(float value)
{
    return format_detail::Printed("float:%#g", static_cast<double>(value));
}

inline std::string FormatArgument(double value)
{
    return format_detail::Printed("double:%#g", value);
}

// A dump of the first 32 bytes at most, and of none when there is no buffer.
inline std::string FormatArgument(const unsigned char* data, unsigned length)
{
    std::string text = "unsigned char*: ";
    for (unsigned i = 0; data && i < length && i < 32; ++i)
        text += format_detail::Printed("%#02x ", static_cast<unsigned>(data[i]));
    return text;
}
