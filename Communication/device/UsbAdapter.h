// The USB adapter: opening it, its vendor requests and I2C transfers, and the device log.
#pragma once

#include "Communication/device/AdapterProtocol.h"
#include "Communication/win32/Handle.h"

#include <array>
#include <string_view>

// Nothing here throws, locks or retries. While the adapter is closed, every request fails and nothing is sent.
class UsbAdapter
{
public:
    // Takes over the device log, and empties it, if somebody has created the file and nobody else holds it.
    UsbAdapter() noexcept;
    virtual ~UsbAdapter();

    // Opening and closing (UsbAdapter.cpp). Both fail when there is nothing to do.

    // Opens the first adapter present, and loads its firmware unless it already runs a recent enough one.
    [[nodiscard]] bool Open() noexcept;
    bool Close() noexcept;

    // Vendor requests and driver settings (UsbAdapterRequests.cpp). The channel must be 0 or 1: it is added to the
    // request code, so any other value selects a different request.

    [[nodiscard]] bool SetChannelMode(Channel channel, std::uint32_t mode) noexcept;
    // The last mode that was set successfully; asks the adapter nothing.
    [[nodiscard]] Byte GetChannelMode(Channel channel) const noexcept;
    [[nodiscard]] bool SetControlLines(Channel channel, Byte first, Byte second) noexcept;
    [[nodiscard]] bool GetLineLevel(Channel channel, Byte line, std::uint32_t& level) noexcept;
    // Copies the identity text without adding a terminator. With a NULL buffer it only probes the link.
    [[nodiscard]] bool GetIdentity(char* buffer, int bufferSize) noexcept;
    [[nodiscard]] bool SetSwitch(Byte argument) noexcept;
    [[nodiscard]] bool SetDriverByte(std::uint32_t value) noexcept;
    [[nodiscard]] bool GetDriverByte(Byte& value) noexcept;
    [[nodiscard]] bool SetDriverWord(std::uint32_t value) noexcept;
    [[nodiscard]] bool GetDriverWord(std::uint32_t& value) noexcept;

    // I2C transfers (UsbAdapterIic.cpp). The result is the count when all of it was moved, and otherwise 0.

    [[nodiscard]] int WriteIic(Channel channel, IicAddress address, int count, const Byte* data) noexcept;
    [[nodiscard]] int ReadIic(Channel channel, IicAddress address, int count, Byte* buffer) noexcept;
    [[nodiscard]] static constexpr int MaxTransfer(bool write) noexcept { return write ? kMaxWriteSize : kMaxReadSize; }

    // The device log (UsbAdapterLog.cpp). A line that cannot be written is dropped.

    [[nodiscard]] bool IsLogging() const noexcept { return m_logHandle.IsOpen(); }
    void LogWrite(std::string_view text) noexcept;
    void LogTransfer(bool isWrite, bool succeeded, const Byte* bytes, int count) noexcept;

private:
    // UsbAdapter.cpp
    [[nodiscard]] HANDLE OpenPath(const char* path) noexcept;
    [[nodiscard]] bool OpenDevice(const char* path) noexcept;
    [[nodiscard]] bool RunsCurrentFirmware() noexcept;
    [[nodiscard]] bool ReplaceFirmware(const char* path) noexcept;
    [[nodiscard]] static std::uint32_t GetPipeCount(HANDLE device) noexcept;

    // UsbAdapterFirmware.cpp
    [[nodiscard]] static bool DownloadFirmware(HANDLE device, const char* resourceName) noexcept;

    // UsbAdapterRequests.cpp
    [[nodiscard]] static bool EchoCheck(HANDLE device) noexcept;

    // UsbAdapterIic.cpp
    [[nodiscard]] static int ControlWrite(HANDLE device, Channel channel, IicAddress address, int count,
                                          const Byte* data) noexcept;
    [[nodiscard]] static int ControlRead(HANDLE device, Channel channel, IicAddress address, int count,
                                         Byte* buffer) noexcept;

    // UsbAdapterLog.cpp
    [[nodiscard]] static win32::FileHandle OpenLog() noexcept;

    static constexpr std::uint32_t kModeNeverSet = 100000;

    std::array<std::uint32_t, kChannelCount> m_channelMode{kModeNeverSet, kModeNeverSet};
    win32::FileHandle m_deviceHandle;
    win32::FileHandle m_logHandle;
};
