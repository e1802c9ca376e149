// Finds the device path of a present device interface through SetupAPI.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>

class DeviceInterfaceFinder
{
public:
    explicit DeviceInterfaceFinder(const GUID& interfaceClass) noexcept : m_interfaceClass(interfaceClass) {}
    virtual ~DeviceInterfaceFinder() = default;

    // NULL when there is no such interface. The text lives until the next search or the end of the finder.
    [[nodiscard]] const char* FindDevicePath(DWORD index) noexcept;

private:
    std::unique_ptr<std::byte[]> m_detail;
    GUID m_interfaceClass;
};
