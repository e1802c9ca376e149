// The memory spaces that a host of the plug-in can name, and the chip commands behind them.
#pragma once

#include "Communication/device/DeviceTypes.h"

#include <optional>
#include <string_view>

class ChipAccess;

// The plug-in addresses every chip as this version.
constexpr ChipVersion kPlugInChipVersion = kChipVersion1;

struct MemorySpace
{
    // A block as the host asks for it.
    struct Request
    {
        ChipAccess& chip;
        Channel channel;
        unsigned long address;
        unsigned int count;
        unsigned int bufferSize = 0;
    };

    // The same with sizes that are known to fit.
    struct Block;

    // NULL unless the name matches exactly.
    [[nodiscard]] static const MemorySpace* Find(std::string_view name);

    // Nothing when no buffer can be that large.
    [[nodiscard]] static std::optional<int> ByteCount(unsigned int count, int wordSize);

    // Both throw the space's failure text.
    void Read(const Request& request, Byte* buffer) const;
    void Write(const Request& request, const Byte* data) const;

    std::string_view name;
    int wordSize;
    bool (*read)(const Block&, Byte*);
    bool (*write)(const Block&, const Byte*);
    const char* readFailure;
    const char* writeFailure;
};
