// Puts a simulated desk around a host of quillo.dll that knows nothing of it: the earlier platform, an adapter, and
// an instrument for each ear. The debugger output goes to the console.
#include "simulator/desk/Desk.h"
#include "simulator/platform1/Platform1.h"

#include <sstream>

namespace
{

void Show(std::string_view text)
{
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);)
        std::printf("    debugger: %s\n", line.substr(0, line.find('\r')).c_str());
}

struct PlugInDesk : sim::Desk
{
    PlugInDesk() : Desk("quillo.dll")
    {
        simulator.adapter.Connect(sim::Adapter::kLeft, {.version = 0x10005});
        simulator.adapter.Connect(sim::Adapter::kRight, {.version = 0x10005});
        simulator.onDebuggerOutput = Show;
    }

    sim::Platform1 platform;
};

PlugInDesk g_desk;

} // namespace
