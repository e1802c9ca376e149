#include "simulator/host-platforms/common/PlatformState.h"

sim::PlatformState& sim::Platform()
{
    static PlatformState state;
    return state;
}
