// Linked into a host, this sets up the fitting PC that SIM_PC names before main, and clears it away afterwards.
#include "simulator/fitting-pc/FittingPc.h"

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
    AroundMain() { m_pc.simulator.onDebuggerOutput = Show; }

    // The program fails if the hardware did not understand it.
    ~AroundMain()
    {
        for (const std::string& violation : m_pc.simulator.violations)
            std::printf("The simulator objects: %s\n", violation.c_str());
        std::fflush(stdout);
        if (!m_pc.simulator.violations.empty())
            std::_Exit(EXIT_FAILURE);
    }

private:
    sim::SIM_PC m_pc;
};

AroundMain g_aroundMain;

} // namespace
