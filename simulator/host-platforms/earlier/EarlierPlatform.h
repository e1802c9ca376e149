// Installs the stand-in of the earlier host platform, with tracing off, for the lifetime of the object.
#pragma once

#include "simulator/host-platforms/common/Installation.h"
#include "simulator/host-platforms/common/PlatformState.h"

namespace sim
{

struct EarlierPlatform
{
    explicit EarlierPlatform(const std::string& version = "1.9.19");

    // Takes effect for the objects that are created afterwards.
    void EnableTracing() const { key.Set("Settings", "LogActive", "TRUE"); }

    ScratchKey key;
};

} // namespace sim
