// Stands in for the adapter, its driver, the instruments and the clock, by redirecting a module's imports.
#pragma once

#include "simulator/adapter/Driver.h"
#include "simulator/process/ImportSet.h"

#include <map>
#include <string>
#include <string_view>

namespace sim
{

// One at a time in a process. Files, mutexes, the registry and COM stay real.
class Simulator
{
public:
    Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    ~Simulator();

    // The module must stay loaded for as long as the simulator lives.
    void Attach(HMODULE module);

    // Starts both transcripts afresh.
    void Record();

    // Device handles and SetupAPI device sets that have not been given back.
    [[nodiscard]] std::size_t OpenHandles() const { return m_devices.size() + m_deviceSets; }

    static constexpr char kDevicePath[] = R"(\\?\usb#quillo#1#{23f46693-c526-41eb-86ef-965bd2747c7e})";

    Clock clock;
    Transcript usb; // what the driver is asked, and the pauses
    Transcript bus; // what the adapter does on its channels, and the pauses
    Adapter adapter{clock, bus};
    Driver driver{adapter, clock, usb};

    std::uint64_t sleptMs = 0;
    std::vector<std::string> debuggerOutput;
    std::vector<std::wstring> wideDebuggerOutput;
    std::function<void(std::string_view)> onDebuggerOutput;

    // What the hardware did not understand. Each also made its call fail.
    std::vector<std::string> violations;

private:
    struct Hooks;

    std::map<HANDLE, int> m_devices; // with the attachment during which each was opened
    std::size_t m_deviceSets = 0;
    ImportSet m_imports;
};

} // namespace sim
