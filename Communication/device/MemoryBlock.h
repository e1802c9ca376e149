// Gives the chip's differently shaped memory commands one shape, so that each library can list its spaces in a table.
#pragma once

#include "Communication/device/ChipAccess.h"

struct MemoryBlock
{
    ChipAccess& chip;
    Channel channel = 0;
    ChipVersion version = 0;
    int address = 0;
    int byteCount = 0;
    int wordSize = 0;
    int pageSize = 0;        // for non-volatile memory
    unsigned bufferSize = 0; // for the plug-in's EEPROM read
};

template <class Bytes>
using BlockCommand = bool (*)(const MemoryBlock&, Bytes*);

template <auto Command, class Bytes>
bool Ram(const MemoryBlock& block, Bytes* bytes)
{
    return (block.chip.*Command)(block.channel, block.version, block.address, block.byteCount, bytes, block.wordSize);
}

template <auto Command, class Bytes>
bool Adc(const MemoryBlock& block, Bytes* bytes)
{
    return (block.chip.*Command)(block.channel, block.version, block.address, block.byteCount, bytes);
}

// One command for each word, until one fails.
template <auto Command, class Bytes>
bool Registers(const MemoryBlock& block, Bytes* bytes)
{
    auto address = static_cast<unsigned>(block.address);
    for (int done = 0; done < block.byteCount; done += block.wordSize)
    {
        if (!(block.chip.*Command)(block.channel, block.version, static_cast<int>(address++), block.wordSize,
                                   bytes + done))
            return false;
    }
    return true;
}
