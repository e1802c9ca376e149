// Shows that the libraries add nothing to the adapter's round trips and the fixed pauses. It fails when a count is
// off; a high time ratio only draws a warning, and --untimed leaves it out.
#include "Communication/quillo/Quillo.h"
#include "bench/Replay.h"
#include "comserver/Vn3Quillo.h"
#include "simulator/fitting-pc/FittingPc.h"
#include "simulator/host-platforms/third-generation/Hybrid.h"
#include "simulator/process/HeapWatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int kLargeBlock = 16384;
constexpr int kSmallBlock = 256;
constexpr int kRuns = 7;
constexpr double kHighestRatio = 1.01;
constexpr double kMicroframeSeconds = 125e-6;

struct Row
{
    const char* name;
    int requests;
    int sleptMs;
    std::function<void(int size, BYTE* bytes)> transfer;
};

double Now()
{
    LARGE_INTEGER ticks;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&ticks);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Seconds(const std::function<void()>& work)
{
    const double start = Now();
    work();
    return Now() - start;
}

sim::Fault TakeOneMicroframe(const sim::DriverRequest& /*request*/)
{
    for (const double end = Now() + kMicroframeSeconds; Now() < end;)
        YieldProcessor();
    return sim::Fault::None;
}

double TimeRatio(sim::Simulator& simulator, const std::function<void()>& operation)
{
    Replay replay(simulator, operation);
    simulator.driver.observer = TakeOneMicroframe;
    double library = HUGE_VAL;
    double bare = HUGE_VAL;
    for (int run = 0; run < kRuns; ++run)
    {
        library = std::min(library, Seconds(operation));
        bare = std::min(bare, Seconds([&] { replay.Run(); }));
    }
    simulator.driver.observer = nullptr;
    return library / bare;
}

// True when the counts are as they should be.
template <class FittingPc>
bool Measure(FittingPc& pc, const Row& row, bool timed)
{
    sim::Simulator& simulator = pc.simulator;
    sim::Bytes bytes = sim::Noise(kLargeBlock, 1);
    const auto allocations = [&](int size) {
        const sim::HeapWatch heap(pc.library.get());
        row.transfer(size, bytes.data());
        return sim::HeapWatch::Allocations();
    };

    row.transfer(kSmallBlock, bytes.data()); // a pending debug setup runs here
    const int smallAllocations = allocations(kSmallBlock);
    const int requestsBefore = simulator.driver.Requests();
    const std::uint64_t sleptBefore = simulator.sleptMs;
    const int extraAllocations = allocations(kLargeBlock) - smallAllocations;
    const int requests = simulator.driver.Requests() - requestsBefore;
    const auto sleptMs = static_cast<int>(simulator.sleptMs - sleptBefore);

    std::printf("%s requests=%d slept_ms=%d extra_allocations=%d", row.name, requests, sleptMs, extraAllocations);
    const double ratio = timed ? TimeRatio(simulator, [&] { row.transfer(kLargeBlock, bytes.data()); }) : 0;
    std::printf(timed ? " ratio=%.4f\n" : "\n", ratio);

    if (ratio > kHighestRatio)
        std::fprintf(stderr, "%s: the ratio should be at most %.2f; is the machine busy?\n", row.name, kHighestRatio);
    const bool met = requests == row.requests && sleptMs == row.sleptMs && extraAllocations == 0;
    if (!met)
        std::fprintf(stderr, "%s: expected requests=%d slept_ms=%d extra_allocations=0\n", row.name, row.requests,
                     row.sleptMs);
    return met;
}

template <class FittingPc>
bool MeasureAll(FittingPc& pc, std::initializer_list<Row> rows, bool timed)
{
    pc.simulator.Attach(GetModuleHandleA(nullptr));
    bool met = true;
    for (const Row& row : rows)
        met = Measure(pc, row, timed) && met;
    for (const std::string& violation : pc.simulator.violations)
        std::fprintf(stderr, "The simulator objects: %s\n", violation.c_str());
    return met && pc.simulator.violations.empty();
}

bool MeasurePlugIn(bool timed)
{
    sim::PlugInPc pc;
    const ServerPtr<ServerFactory> factory(
        win32::FindExport<FactoryExport>(pc.library.get(), "DllGetCommQuilloFactoryObject")());
    const ServerPtr<CCommDeviceInterface> device(static_cast<CCommDeviceInterface*>(factory->CreateInstance()));
    CCommChannelInterface* ear = device->GetChannelInstance("LEFT", "IICProtocolquillo");
    CommSettings settings("LEFT", 1200, 100);
    ear->SetSettings(&settings);

    return MeasureAll(
        pc,
        {
            {"plugin-xram-read", 779, 0,
             [&](int size, BYTE* bytes) { ear->Read("XRAMSpace", 0, size / 2, bytes, size); }},
            {"plugin-xram-write", 915, 0, [&](int size, BYTE* bytes) { ear->Write("XRAMSpace", 0, size / 2, bytes); }},
            {"plugin-eeprom-read", 1792, 0,
             [&](int size, BYTE* bytes) { ear->Read("EEPROMSpace", 0, size, bytes, size); }},
            {"plugin-eeprom-write", 1294, 5376,
             [&](int size, BYTE* bytes) { ear->Write("EEPROMSpace", 0, size, bytes); }},
        },
        timed);
}

void Require(HRESULT result)
{
    if (FAILED(result))
        throw std::runtime_error("a COM call failed with " + sim::Hex(result));
}

bool MeasureComServer(bool timed)
{
    constexpr LONG kEar = sim::Adapter::kLeft;
    sim::ComPc pc;
    sim::ComPtr<IRawCommDevice> device;
    sim::ComPtr<IHybrid> hybrid;
    Require(CoCreateInstance(CLSID_QuilloCommDevice, nullptr, CLSCTX_INPROC_SERVER, IID_IRawCommDevice,
                             reinterpret_cast<void**>(device.GetAddressOf())));
    Require(device->Initialize(0));
    Require(device->DetectHybrid(kEar, &hybrid));
    Require(device->BootToROM(kEar, hybrid.Get()));

    const auto flash = sim::Make<sim::MemorySpace>(sim::SpaceLayout{"EEPROM", 8, kLargeBlock, 128});
    const auto transfer = [&](auto method) {
        return [&, method](int size, BYTE* bytes) {
            Require((device.Get()->*method)(kEar, hybrid.Get(), flash.Get(), 0, size, bytes));
        };
    };
    return MeasureAll(pc,
                      {
                          {"com-flash-read", 4352, 0, transfer(&IRawCommDevice::Read)},
                          {"com-flash-write", 5034, 0, transfer(&IRawCommDevice::Write)},
                      },
                      timed);
}

} // namespace

int main(int count, char** arguments)
{
    const bool timed = count < 2 || std::string_view(arguments[1]) != "--untimed";
    Require(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    const bool plugInMet = MeasurePlugIn(timed);
    const bool comServerMet = MeasureComServer(timed);
    CoUninitialize();
    return plugInMet && comServerMet ? EXIT_SUCCESS : EXIT_FAILURE;
}
