// The memory spaces that a host of the plug-in can name, and the chip commands behind them.
#pragma once

#include "Communication/device/MemoryBlock.h"

#include <optional>
#include <string_view>

struct MemorySpace
{
    // NULL unless the name matches exactly.
    [[nodiscard]] static const MemorySpace* Find(std::string_view name);

    // Nothing when no buffer can be that large.
    [[nodiscard]] static std::optional<int> ByteCount(unsigned int count, int wordSize);

    // The block says where; its sizes follow from `count`, which is in words. Both throw the space's failure text.
    void Read(const MemoryBlock& block, unsigned int count, Byte* buffer) const;
    void Write(const MemoryBlock& block, unsigned int count, const Byte* data) const;

    std::string_view name;
    int wordSize;
    BlockCommand<Byte> read;
    BlockCommand<const Byte> write;
    const char* readFailure;
    const char* writeFailure;
};
