// A host of either library behind one interface, so that a test of the whole system is written once for both.
#pragma once

#include "tests/comserver/ComRig.h"
#include "tests/quillo/PlugInRig.h"

// It works on the left ear. An operation reports success as true, however its library does.
class Host
{
public:
    virtual ~Host() = default;

    [[nodiscard]] virtual sim::Simulator& Simulator() = 0;
    [[nodiscard]] virtual HMODULE Library() const = 0;

    // Gives up the device.
    virtual void Close() = 0;
    // Opens the adapter, with a new device if there is none.
    [[nodiscard]] virtual bool Open() = 0;
    // What a host does after the adapter has been unplugged and plugged in again.
    [[nodiscard]] virtual bool Reconnect() = 0;
    // Stops the chip, after which its memories can be reached.
    [[nodiscard]] virtual bool Stop() = 0;
    [[nodiscard]] virtual bool Boot() = 0;
    [[nodiscard]] virtual bool Read(const std::string& space, int address, int words, int size,
                                    std::uint8_t* buffer) = 0;
    [[nodiscard]] virtual bool Write(const std::string& space, int address, int words, int size,
                                     std::uint8_t* data) = 0;

    sim::Chip* chip = nullptr;
    sim::Chip* otherChip = nullptr;
    std::string ramSpace;
    std::string storageSpace;
    std::string lastFailure;
};

// Small memories keep thousands of runs quick.
inline sim::ChipOptions SmallChip(int version)
{
    return {.version = version, .ramWords = 0x400, .storageBytes = version < 0x30002 ? 0x800U : 0x20000U};
}

class PlugInHost final : public Host
{
public:
    PlugInHost()
    {
        chip = &m_rig.left;
        otherChip = &m_rig.right;
        ramSpace = "XRAMSpace";
        storageSpace = "EEPROMSpace";
    }

    sim::Simulator& Simulator() override { return m_rig; }
    [[nodiscard]] HMODULE Library() const override { return m_rig.module.get(); }

    void Close() override { m_rig.device.reset(); }

    // The plug-in does not report the result of an open; a host asks for it with CheckCommLink.
    bool Open() override
    {
        m_channel = &m_rig.Open("LEFT");
        return true;
    }

    bool Reconnect() override
    {
        Close();
        return Open() && m_channel->CheckCommLink() == LinkStatus::Usable;
    }
    bool Stop() override { return Command(SpecialCommand::KillTravineDevice); }
    bool Boot() override { return Command(SpecialCommand::BootDevice); }

    bool Read(const std::string& space, int address, int words, int size, std::uint8_t* buffer) override
    {
        return Succeeds([&] { m_channel->Read(space.c_str(), address, words, buffer, size); });
    }

    bool Write(const std::string& space, int address, int words, int /*size*/, std::uint8_t* data) override
    {
        return Succeeds([&] { m_channel->Write(space.c_str(), address, words, data); });
    }

private:
    bool Command(unsigned long command)
    {
        return Succeeds([&] { m_channel->SendSpecialCommand(command); });
    }

    template <class Call>
    bool Succeeds(Call call)
    {
        try
        {
            call();
            return true;
        }
        catch (const CCommquilloException& error)
        {
            lastFailure = error.GetMessage();
            return false;
        }
    }

    PlugInRig m_rig{SmallChip(0x20000)};
    CCommChannelInterface* m_channel = nullptr;
};

class ComHost final : public Host
{
public:
    explicit ComHost(int version, bool fastDetection = true) : m_hybrid(version)
    {
        chip = &m_rig.adapter.Connect(kLeft, SmallChip(version));
        otherChip = &m_rig.adapter.Connect(kRight, SmallChip(0x20000));
        ramSpace = "XRAM";
        storageSpace = "EEPROM";
        m_rig.device.Reset();
        m_rig.key.Set("", "DisableFastHybridDetect", fastDetection ? 0UL : 1UL);
    }

    sim::Simulator& Simulator() override { return m_rig; }
    [[nodiscard]] HMODULE Library() const override { return m_rig.module.get(); }

    void Close() override { m_rig.device.Reset(); }

    bool Open() override
    {
        if (!m_rig.device)
            m_rig.CreateDevice();
        return Succeeds(m_rig.device->Initialize(0));
    }

    bool Reconnect() override { return Succeeds(m_rig.device->Reset()); }
    bool Stop() override { return Succeeds(m_rig.device->BootToROM(kLeft, m_hybrid.Get())); }

    bool Boot() override
    {
        return Succeeds(m_rig.device->BootFromEEPROM(kLeft, m_hybrid.Get())) &&
               Succeeds(m_rig.device->WaitForBootCompleted(kLeft, m_hybrid.Get()));
    }

    bool Read(const std::string& space, int address, int /*words*/, int size, std::uint8_t* buffer) override
    {
        return Succeeds(m_rig.device->Read(kLeft, m_hybrid.Get(), m_hybrid.Space(space).Get(), address, size, buffer));
    }

    bool Write(const std::string& space, int address, int /*words*/, int size, std::uint8_t* data) override
    {
        return Succeeds(m_rig.device->Write(kLeft, m_hybrid.Get(), m_hybrid.Space(space).Get(), address, size, data));
    }

    [[nodiscard]] bool Execute(int address)
    {
        return Succeeds(m_rig.device->ExecuteFromAddress(kLeft, m_hybrid.Get(), address));
    }

    // The version of the hybrid, or a failure.
    [[nodiscard]] LONG Detect() const { return m_rig.Detect(kLeft); }

private:
    bool Succeeds(HRESULT result)
    {
        m_rig.state.calls.clear();
        if (FAILED(result))
            lastFailure = sim::Hex(result);
        return SUCCEEDED(result);
    }

    ComRig m_rig;
    HostHybrid m_hybrid;
};
