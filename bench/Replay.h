// The floor under an operation: its driver requests and pauses, issued again by a bare loop.
#pragma once

#include "Communication/win32/Handle.h"
#include "simulator/Simulator.h"

#include <functional>

class Replay
{
public:
    // Records what `operation` asks of the simulator, to which this program must be attached.
    Replay(sim::Simulator& simulator, const std::function<void()>& operation);

    void Run();

private:
    struct Step
    {
        DWORD pauseBefore;
        DWORD code;
        sim::Bytes input;
        sim::Bytes output;
    };

    std::vector<Step> m_steps;
    win32::FileHandle m_device;
};
