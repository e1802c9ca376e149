// A fitting PC for each library: its platform, the library itself, and an adapter that has no firmware yet, with an
// instrument for each ear. A host in the same process finds the library loaded and needs to know nothing of this.
#pragma once

#include "simulator/Simulator.h"
#include "simulator/host-platforms/earlier/EarlierPlatform.h"
#include "simulator/host-platforms/third-generation/ThirdGenerationPlatform.h"

namespace sim
{

template <class Platform>
struct FittingPc
{
    FittingPc(const char* libraryName, int leftVersion, int rightVersion) : library(LoadBesideProgram(libraryName))
    {
        simulator.Attach(library.get());
        simulator.adapter.Connect(Adapter::kLeft, {.version = leftVersion});
        simulator.adapter.Connect(Adapter::kRight, {.version = rightVersion});
    }

    Platform platform;
    win32::UniqueModule library;
    Simulator simulator;
};

struct PlugInPc : FittingPc<EarlierPlatform>
{
    PlugInPc() : FittingPc("quillo.dll", 0x10005, 0x10005) {}
};

// A new chip on the left ear, an old one on the right.
struct ComPc : FittingPc<ThirdGenerationPlatform>
{
    ComPc() : FittingPc("Vn3Quillo.dll", 0x30005, 0x20000)
    {
        if (FAILED(ThirdGenerationPlatform::CallExport(library.get(), "DllRegisterServer")))
            throw std::runtime_error("cannot register Vn3Quillo.dll");
    }
};

} // namespace sim
