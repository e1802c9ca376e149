// A library loaded ahead of its host, with a simulated adapter attached that has no firmware yet.
#pragma once

#include "simulator/Simulator.h"
#include "simulator/platform/Installation.h"

#include <cstdio>
#include <cstdlib>

namespace sim
{

class Desk
{
public:
    explicit Desk(const char* library) : m_library(LoadBesideProgram(library)) { simulator.Attach(m_library.get()); }

    // Fails the program if the hardware did not understand it.
    ~Desk()
    {
        for (const std::string& violation : simulator.violations)
            std::printf("The simulator objects: %s\n", violation.c_str());
        std::fflush(stdout);
        if (!simulator.violations.empty())
            std::_Exit(EXIT_FAILURE);
    }

    [[nodiscard]] HMODULE Library() const { return m_library.get(); }

private:
    win32::UniqueModule m_library;

public:
    Simulator simulator; // after the library, whose imports it puts back
};

} // namespace sim
