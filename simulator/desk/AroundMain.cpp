// Linked into a host, this sets up the desk that SIM_DESK names before main, and clears it away afterwards.
#include "simulator/desk/Desks.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{

void Show(std::string_view debuggerText)
{
    std::istringstream lines{std::string(debuggerText)};
    for (std::string line; std::getline(lines, line);)
        std::printf("    debugger: %s\n", line.substr(0, line.find('\r')).c_str());
}

class AroundMain
{
public:
    AroundMain() { m_desk.simulator.onDebuggerOutput = Show; }

    // The program fails if the hardware did not understand it.
    ~AroundMain()
    {
        for (const std::string& violation : m_desk.simulator.violations)
            std::printf("The simulator objects: %s\n", violation.c_str());
        std::fflush(stdout);
        if (!m_desk.simulator.violations.empty())
            std::_Exit(EXIT_FAILURE);
    }

private:
    sim::SIM_DESK m_desk;
};

AroundMain g_aroundMain;

} // namespace
