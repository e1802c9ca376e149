// The memory spaces that a host of the plug-in can name, and the chip commands behind them.
#pragma once

#include "Communication/device/MemoryBlock.h"

#include <optional>
#include <string_view>

struct MemorySpace
{
    // A block as the host asks for it.
    struct Request
    {
        ChipAccess& chip;
        Channel channel;
        ChipVersion version;
        unsigned long address;
        unsigned int count;
        unsigned int bufferSize = 0;
    };

    // NULL unless the name matches exactly.
    [[nodiscard]] static const MemorySpace* Find(std::string_view name);

    // Nothing when no buffer can be that large.
    [[nodiscard]] static std::optional<int> ByteCount(unsigned int count, int wordSize);

    // Both throw the space's failure text.
    void Read(const Request& request, Byte* buffer) const;
    void Write(const Request& request, const Byte* data) const;

    std::string_view name;
    int wordSize;
    BlockCommand<Byte> read;
    BlockCommand<const Byte> write;
    const char* readFailure;
    const char* writeFailure;
};
