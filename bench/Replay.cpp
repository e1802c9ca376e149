#include "bench/Replay.h"

Replay::Replay(sim::Simulator& simulator, const std::function<void()>& operation)
    : m_device(
          CreateFileA(sim::Simulator::kDevicePath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr))
{
    std::uint64_t slept = simulator.sleptMs;
    simulator.driver.observer = [&](const sim::DriverRequest& request) {
        m_steps.push_back({static_cast<DWORD>(simulator.sleptMs - slept),
                           request.code,
                           {request.input.begin(), request.input.end()},
                           {request.output.begin(), request.output.end()}});
        slept = simulator.sleptMs;
        return sim::Fault::None;
    };
    operation();
    simulator.driver.observer = nullptr;
}

void Replay::Run()
{
    for (Step& step : m_steps)
    {
        if (step.pauseBefore > 0)
            Sleep(step.pauseBefore);
        DWORD returned = 0;
        if (!DeviceIoControl(m_device.Get(), step.code, step.input.data(), static_cast<DWORD>(step.input.size()),
                             step.output.data(), static_cast<DWORD>(step.output.size()), &returned, nullptr))
            throw std::runtime_error("a replayed request failed");
    }
}
