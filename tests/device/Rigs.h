// The device layer, linked into the test program, in front of the simulator.
#pragma once

#include "Communication/device/ChipAccess.h"
#include "Communication/device/Variant.h"
#include "tests/harness/Testing.h"

constexpr bool kPlugIn = kVariant == Variant::PlugIn;
constexpr ChipVersion kOld = 0x20000;
constexpr ChipVersion kNew = 0x30005;

// An adapter that has no firmware yet.
struct BareRig : StrictSimulator
{
    BareRig()
    {
        Attach(ThisProgram());
        Record();
    }
};

// An open UsbAdapter with an old chip on either channel.
struct AdapterRig : BareRig
{
    AdapterRig()
    {
        adapter.Preload();
        REQUIRE(link.Open());
        clock.now = 0xABCD; // what the next echo carries
        Record();
    }

    sim::Chip& right = adapter.Connect(kRight, {.ramWords = 0x200});
    sim::Chip& left = adapter.Connect(kLeft, {.ramWords = 0x200});
    UsbAdapter link;
};

// An open ChipAccess with one chip, which is set up for debugging.
struct ChipRig : BareRig
{
    explicit ChipRig(const sim::ChipOptions& options = {}, unsigned channel = kRight)
        : chip(adapter.Connect(channel, options))
    {
        adapter.Preload();
        REQUIRE(access.OpenAdapter());
        REQUIRE(access.SetupForDebug(channel, options.version));
        REQUIRE(access.SetupSPIController(channel, options.version));
        Record();
        debuggerOutput.clear();
    }

    sim::Chip& chip;
    ChipAccess access;
};

// The instruction streams of a peripheral access on channel 0, which ChipCommandTests.cpp pins as they stand.
inline std::string RegisterRead(const std::string& address)
{
    return Traffic("0 write 28: 03 11 00 | 02 " + address + R"( | 04 00 00 | 02 43 A8 | 05 03 00
        0 write 28: 03 18 00 | 02 60 00 | 04 00 00 | 02 03 A8 | 05 00 00 | 11 00 00 | 18 00 00
        0 read 28: 2 bytes)");
}

inline std::string RegisterWrite(const std::string& address, const std::string& data)
{
    return Traffic("0 write 28: 03 11 00 | 02 60 00 | 04 00 00 | 02 43 A8 | 05 00 00 | 03 18 00 | 02 " + address +
                   " | 04 00 00 | 02 03 A8 | 05 00 00 | 11 " + data + " | 18 11 1D");
}
