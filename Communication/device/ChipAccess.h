// The commands through which both libraries drive the DSP chip on a channel of the adapter.
#pragma once

#include "Communication/device/DebugPort.h"
#include "Communication/device/FormatText.h"
#include "Communication/device/UsbAdapter.h"

#include <memory>

// Nothing here throws or locks: the caller holds the adapter mutex for a whole command. A command fails without a
// transfer when there is no adapter object or, DoResetEEPROMOnChannel aside, when it does not know the chip version.
// What a failed command has already written stays written. Data is in wire order.
class ChipAccess
{
public:
    virtual ~ChipAccess() = default;

    // The adapter and the device log (ChipAccess.cpp)

    [[nodiscard]] bool CreateAdapter() noexcept;
    // Fails on an adapter that is already open.
    [[nodiscard]] bool OpenAdapter() noexcept;
    bool CloseAdapter() noexcept;
    [[nodiscard]] bool ProbeLink() noexcept;    // the plug-in's probe: the identity request
    [[nodiscard]] bool ProbeAdapter() noexcept; // the COM server's probe: the switch request

    [[nodiscard]] bool IsLogging() const noexcept { return m_adapter && m_adapter->IsLogging(); }
    void Trace(const char* text) noexcept;
    // Puts the time of day before the text, as in "14:03:07:45 Read".
    void TraceWithTime(const char* text) noexcept;
    template <class Value>
    void TraceValue(const char* format, Value value) noexcept
    {
        if (IsLogging())
            Trace(FormatText<128>(format, value).data());
    }

    // Stopping and starting the chip, and its peripheral registers (ChipAccess.cpp)

    [[nodiscard]] static constexpr bool VersionSupported(ChipVersion version) noexcept
    {
        return IsOldChip(version) || IsNewChip(version);
    }

    [[nodiscard]] bool WriteInstruction(Channel channel, int op, int b1, int b2) noexcept;
    [[nodiscard]] bool KillTravine(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool ExecuteFromAddress(Channel channel, ChipVersion version, int address) noexcept;
    [[nodiscard]] bool BootFromEEPROM(Channel channel, ChipVersion version) noexcept;
    // Succeeds once an old chip's boot line has been high for lowTime ms on end; gives up after totalTime ms.
    [[nodiscard]] bool WaitForBootCompleted(Channel channel, ChipVersion version, int lowTime, int totalTime) noexcept;
    // Prepares the debug port for memory access.
    [[nodiscard]] bool SetupForDebug(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool Ping(Channel channel) noexcept;
    // Always fails.
    [[nodiscard]] bool DoSetupi11testOnChannel(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool DoResetEEPROMOnChannel(Channel channel, ChipVersion version) noexcept;

    // One or two bytes of one register.
    [[nodiscard]] bool ReadPerifSpace(Channel channel, ChipVersion version, int address, int count,
                                      Byte* buffer) noexcept;
    [[nodiscard]] bool WritePerifSpace(Channel channel, ChipVersion version, int address, int count,
                                       const Byte* data) noexcept;
    [[nodiscard]] bool WriteRegister(Channel channel, ChipVersion version, const chip::RegisterWrite& write) noexcept;

    // RAM and ADC (ChipAccessRam.cpp). RAM addresses count words and wrap at 16 bits; byteCount is a whole number of
    // words. The ADC ignores the address, and takes no more than one I2C transfer moves.

    [[nodiscard]] bool ReadXramSpace(Channel channel, ChipVersion version, int address, int byteCount, Byte* buffer,
                                     int wordSize) noexcept;
    [[nodiscard]] bool ReadYramSpace(Channel channel, ChipVersion version, int address, int byteCount, Byte* buffer,
                                     int wordSize) noexcept;
    [[nodiscard]] bool ReadPramSpace(Channel channel, ChipVersion version, int address, int byteCount, Byte* buffer,
                                     int wordSize) noexcept;
    [[nodiscard]] bool WriteXramSpace(Channel channel, ChipVersion version, int address, int byteCount,
                                      const Byte* data, int wordSize) noexcept;
    [[nodiscard]] bool WriteYramSpace(Channel channel, ChipVersion version, int address, int byteCount,
                                      const Byte* data, int wordSize) noexcept;
    [[nodiscard]] bool WritePramSpace(Channel channel, ChipVersion version, int address, int byteCount,
                                      const Byte* data, int wordSize) noexcept;
    [[nodiscard]] bool ReadAdcSpace(Channel channel, ChipVersion version, int address, int count,
                                    Byte* buffer) noexcept;
    [[nodiscard]] bool WriteAdcSpace(Channel channel, ChipVersion version, int address, int count,
                                     const Byte* data) noexcept;

    // The I2C EEPROM of old chips (ChipAccessEeprom.cpp). Addresses count bytes.

    // The COM server's form.
    [[nodiscard]] bool ReadEEPSpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                    Byte* buffer) noexcept;
    // The plug-in's form, which logs its arguments and checks the buffer.
    [[nodiscard]] bool ReadEEPSpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                    Byte* buffer, unsigned bufferSize) noexcept;
    [[nodiscard]] bool WriteEEPSpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                     const Byte* data) noexcept;
    [[nodiscard]] bool ReadAnEEPPage(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                     Byte* buffer) noexcept;
    [[nodiscard]] bool WriteAnEEPPage(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                      const Byte* data) noexcept;

    // The SPI flash of new chips (ChipAccessSpiFlash.cpp). Addresses count bytes.

    [[nodiscard]] bool SetupSPIController(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool GetSpiSettings(Channel channel, ChipVersion version, int* pageSize, int* addressBytes) noexcept;
    [[nodiscard]] bool ReadSPISpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                    Byte* buffer) noexcept;
    [[nodiscard]] bool WriteSPISpace(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                     const Byte* data) noexcept;
    // Reads within one page, from the address rounded down to a whole word.
    [[nodiscard]] bool ReadASPIPage(Channel channel, ChipVersion version, int pageSize, int address, int count,
                                    Byte* buffer) noexcept;
    // Writes exactly one page.
    [[nodiscard]] bool WriteASPIPage(Channel channel, ChipVersion version, int pageSize, int pageStart, int count,
                                     const Byte* data) noexcept;

private:
    [[nodiscard]] ChannelLink Link(Channel channel) const noexcept { return {m_adapter.get(), channel}; }
    [[nodiscard]] DebugPort Port(Channel channel) const noexcept { return DebugPort(Link(channel)); }
    [[nodiscard]] bool Accepts(ChipVersion version) const noexcept { return m_adapter && VersionSupported(version); }

    // ChipAccess.cpp
    void TraceInPlugIn(const char* text) noexcept;

    // ChipAccessRam.cpp
    [[nodiscard]] bool AdcAccessOn(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool AdcAccessOff(Channel channel, ChipVersion version) noexcept;
    template <class Transfer>
    [[nodiscard]] bool WithAdcAccess(Channel channel, ChipVersion version, Transfer transfer) noexcept;

    // ChipAccessEeprom.cpp
    [[nodiscard]] bool RemoveEEPWriteProtection(Channel channel, ChipVersion version) noexcept;
    void ReinsertEEPWriteProtection(Channel channel, ChipVersion version) noexcept;

    // ChipAccessSpiFlash.cpp
    [[nodiscard]] bool SpiReportsReady(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool IsSpiReady(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool WaitForSpi(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool SpiWriteEnable(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool SpiWriteEnableRegister(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool SpiWriteEnableCommand(Channel channel, ChipVersion version) noexcept;
    void SpiWriteDisable(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool SpiWriteDisableRegister(Channel channel, ChipVersion version) noexcept;
    [[nodiscard]] bool SpiWriteDisableCommand(Channel channel, ChipVersion version) noexcept;

    std::unique_ptr<UsbAdapter> m_adapter;
};
