#include "simulator/platform/PlatformState.h"

sim::PlatformState& sim::Platform()
{
    static PlatformState state;
    return state;
}
