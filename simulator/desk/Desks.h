// A fitting desk for each library: its platform, the library itself, and an adapter that has no firmware yet, with an
// instrument for each ear. A host in the same process finds the library loaded and needs to know nothing of this.
#pragma once

#include "simulator/Simulator.h"
#include "simulator/platform1/Platform1.h"
#include "simulator/platform3/Platform3.h"

namespace sim
{

template <class Platform>
struct Desk
{
    Desk(const char* libraryName, int leftVersion, int rightVersion) : library(LoadBesideProgram(libraryName))
    {
        simulator.Attach(library.get());
        simulator.adapter.Connect(Adapter::kLeft, {.version = leftVersion});
        simulator.adapter.Connect(Adapter::kRight, {.version = rightVersion});
    }

    Platform platform;
    win32::UniqueModule library;
    Simulator simulator;
};

struct PlugInDesk : Desk<Platform1>
{
    PlugInDesk() : Desk("quillo.dll", 0x10005, 0x10005) {}
};

// A new chip on the left ear, an old one on the right.
struct ComDesk : Desk<Platform3>
{
    ComDesk() : Desk("Vn3Quillo.dll", 0x30005, 0x20000)
    {
        if (FAILED(Platform3::CallExport(library.get(), "DllRegisterServer")))
            throw std::runtime_error("cannot register Vn3Quillo.dll");
    }
};

} // namespace sim
