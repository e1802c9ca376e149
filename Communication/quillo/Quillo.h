// Everything that a host of quillo.dll needs. It loads the library with LoadLibrary and links against nothing of it,
// but has to share its C++ ABI and runtime: strings and exceptions cross the boundary.
#pragma once

#include "Communication/quillo/CCommChannelInterface.h"
#include "Communication/quillo/CCommDeviceInterface.h"
#include "Communication/quillo/CommSettings.h"
#include "Communication/quillo/HICommProtocol.h"
#include "Communication/support/Exceptions.h"
#include "Communication/support/ServerFactory.h"

#include <cstdint>

// The exports, declared for the sake of their types.
extern "C"
{
    // A new factory, or NULL. Its CreateInstance gives the process's one device as a CCommDeviceInterface*, or NULL.
    ServerFactory* DllGetCommQuilloFactoryObject();

    // Exercises the instrument on the left channel, whose RAM it overwrites and whose EEPROM it overwrites and
    // restores. Reports to the debugger output, and returns SelfTestResult bits.
    std::uint32_t TestCCommquillo();
}

struct SelfTestResult
{
    enum : std::uint32_t
    {
        Passed = 0,
        ExceptionCaught = 0x1,
        NoDevice = 0x2,
        NoChannel = 0x4,
        LinkFailed = 0x8,
        PramFailed = 0x10,
        XramFailed = 0x20,
        YramFailed = 0x40,
        LramFailed = 0x80,
        AdcFailed = 0x100,
        PeripheralFailed = 0x200,
        EepromFailed = 0x400,
    };
};
