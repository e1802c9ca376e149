// Vn3Quillo.dll as a host meets it, on the stand-in of the third-generation platform.
#pragma once

#include "comserver/Vn3Quillo.h"
#include "simulator/host-platforms/third-generation/Hybrid.h"
#include "simulator/host-platforms/third-generation/ThirdGenerationPlatform.h"
#include "tests/harness/Processes.h"
#include "tests/harness/Testing.h"

using sim::ComPtr;

// What the stand-in of the error library makes of 531 and 535.
constexpr auto kDriverFailed = static_cast<HRESULT>(0x80040213);
constexpr auto kUnknownHybrid = static_cast<HRESULT>(0x80040217);

template <class Interface>
void** Out(ComPtr<Interface>& pointer)
{
    return reinterpret_cast<void**>(pointer.ReleaseAndGetAddressOf());
}

struct ComLibrary : StrictPlatform, sim::ThirdGenerationPlatform
{
    ComLibrary() { REQUIRE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_OK); }

    ~ComLibrary()
    {
        CHECK(Call("DllCanUnloadNow") == S_OK);
        CoUninitialize();
    }

    [[nodiscard]] HRESULT Call(const char* name) const { return CallExport(module.get(), name); }

    win32::UniqueModule module = sim::LoadBesideProgram("Vn3Quillo.dll");
};

// A hybrid as the host describes it.
struct HostHybrid
{
    explicit HostHybrid(LONG version)
    {
        const auto* known = std::ranges::find(sim::kHybrids, version, &sim::HybridLayout::version);
        layout = known != std::end(sim::kHybrids) ? *known : sim::HybridLayout{version};
        object = sim::Make<sim::Hybrid>(layout);
    }

    [[nodiscard]] IHybrid* Get() const { return object.Get(); }

    [[nodiscard]] ComPtr<sim::MemorySpace> Space(const std::string& name) const
    {
        const std::vector<sim::SpaceLayout> spaces = layout.Spaces();
        return sim::Make<sim::MemorySpace>(*std::ranges::find(spaces, name, &sim::SpaceLayout::name));
    }

    sim::HybridLayout layout{};
    ComPtr<sim::Hybrid> object;
};

// The registered server with an adapter, and a device that has not been initialised.
struct ComRig : ComLibrary, StrictSimulator
{
    ComRig()
    {
        Attach(module.get());
        adapter.Preload();
        REQUIRE(Call("DllRegisterServer") == S_OK);
        CreateDevice();
    }

    ~ComRig() { CHECK_FALSE(ThisThreadHoldsMutex()); }

    void CreateDevice()
    {
        REQUIRE(CoCreateInstance(CLSID_QuilloCommDevice, nullptr, CLSCTX_INPROC_SERVER, IID_IRawCommDevice,
                                 Out(device)) == S_OK);
    }

    void Initialize()
    {
        REQUIRE(device->Initialize(0) == S_OK);
        state.calls.clear();
        Record();
    }

    // The version of the hybrid that is detected, or the failure.
    [[nodiscard]] LONG Detect(LONG channel) const
    {
        int garbage = 0;
        auto* found = reinterpret_cast<IHybrid*>(&garbage);
        const HRESULT result = device->DetectHybrid(channel, &found);
        CHECK_FALSE(ThisThreadHoldsMutex());
        REQUIRE(found != reinterpret_cast<IHybrid*>(&garbage));
        REQUIRE((found != nullptr) == SUCCEEDED(result));
        if (!found)
            return result;

        LONG version = 0;
        found->get_DSPVersion(&version);
        found->Release();
        state.calls.pop_back(); // that call was the test's own
        return version;
    }

    ComPtr<IRawCommDevice> device;
};

struct ComSpace
{
    std::string name;
    LONG wordSize;
    Bytes sim::ChipMemory::*cells;
};

inline const ComSpace kComSpaces[] = {
    {"PRAM", 4, &sim::ChipMemory::p},
    {"XRAM", 2, &sim::ChipMemory::x},
    {"YRAM", 2, &sim::ChipMemory::y},
    {"AnalogChip", 1, &sim::ChipMemory::adc},
    {"Peripheral", 2, &sim::ChipMemory::peripherals},
    {"EEPROM", 1, &sim::ChipMemory::storage},
};
