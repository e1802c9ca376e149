// quillo.dll as a host meets it, on the stand-in of the earlier platform.
#pragma once

#include "Communication/quillo/Quillo.h"
#include "simulator/host-platforms/earlier/EarlierPlatform.h"
#include "tests/harness/Processes.h"
#include "tests/harness/Testing.h"

struct PlugInLibrary : StrictPlatform, sim::EarlierPlatform
{
    // An exception on its way out of a test may be the library's, and doctest has yet to read it.
    ~PlugInLibrary()
    {
        if (std::uncaught_exceptions() > 0)
            std::ignore = module.release();
    }

    [[nodiscard]] ServerFactory* NewFactory() const
    {
        return win32::FindExport<FactoryExport>(module.get(), "DllGetCommQuilloFactoryObject")();
    }

    [[nodiscard]] ServerPtr<CCommDeviceInterface> GetDevice() const
    {
        const ServerPtr<ServerFactory> factory(NewFactory());
        return ServerPtr<CCommDeviceInterface>(factory ? static_cast<CCommDeviceInterface*>(factory->CreateInstance())
                                                       : nullptr);
    }

    win32::UniqueModule module = sim::LoadBesideProgram("quillo.dll");
    // Held only to save time: every device, channel and protocol would load and unload it.
    win32::UniqueModule settingsServer = sim::LoadBesideProgram("GlobalServers.dll");
};

// The library with an adapter, and an instrument on either ear.
struct PlugInRig : PlugInLibrary, StrictSimulator
{
    explicit PlugInRig(const sim::ChipOptions& options = {})
        : left(adapter.Connect(kLeft, options)), right(adapter.Connect(kRight, options))
    {
        Attach(module.get());
        adapter.Preload();
    }

    ~PlugInRig() { CHECK_FALSE(ThisThreadHoldsMutex()); }

    // A channel of the rig's device, before any settings.
    CCommChannelInterface& Request(const char* name, const char* protocol = "IICProtocolquillo")
    {
        if (!device)
            device = GetDevice();
        CCommChannelInterface* channel = device->GetChannelInstance(name, protocol);
        REQUIRE(channel);
        return *channel;
    }

    CCommChannelInterface& Open(const char* name)
    {
        CCommChannelInterface& channel = Request(name);
        CommSettings settings(name, 1200, 100);
        channel.SetSettings(&settings);
        return channel;
    }

    sim::Chip& left;
    sim::Chip& right;
    ServerPtr<CCommDeviceInterface> device;
};

struct PlugInSpace
{
    std::string name;
    unsigned wordSize;
    std::string failureName; // as in "Read to ... failed."

    // Puts a block into a chip's memory where this space keeps it.
    void Store(sim::ChipMemory& memory, unsigned address, const Bytes& data) const
    {
        if (cells)
        {
            Place(memory.*cells, cells == &sim::ChipMemory::adc ? 0 : address * wordSize, data);
            return;
        }
        for (std::size_t word = 0; word < data.size() / 4; ++word)
        {
            Place(memory.y, 2 * (address + word), Slice(data, 4 * word, 2));
            Place(memory.x, 2 * (address + word), Slice(data, 4 * word + 2, 2));
        }
    }

    Bytes sim::ChipMemory::*cells; // NULL for L RAM
};

inline const PlugInSpace kPlugInSpaces[] = {
    {"PRAMSpace", 4, "PRAMSpcace", &sim::ChipMemory::p},
    {"XRAMSpace", 2, "XRAMSpcace", &sim::ChipMemory::x},
    {"YRAMSpace", 2, "YRAMSpcace", &sim::ChipMemory::y},
    {"LRAMSpace", 4, "YXRAMSpcace", nullptr},
    {"AnalogChipSpace", 1, "ADC", &sim::ChipMemory::adc},
    {"PERIPHERALSpace", 2, "peripheral space", &sim::ChipMemory::peripherals},
    {"EEPROMSpace", 1, "EEPROM", &sim::ChipMemory::storage},
};
