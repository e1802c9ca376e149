#include "Communication/device/DeviceInterfaceFinder.h"

#include <setupapi.h>

#include <new>

namespace
{

struct DeviceSetDestroyer
{
    void operator()(HDEVINFO set) const noexcept { SetupDiDestroyDeviceInfoList(set); }
};

} // namespace

const char* DeviceInterfaceFinder::FindDevicePath(DWORD index) noexcept
{
    HDEVINFO set = SetupDiGetClassDevsA(&m_interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return nullptr;
    const std::unique_ptr<void, DeviceSetDestroyer> setOwner(set);

    SP_DEVICE_INTERFACE_DATA found{};
    found.cbSize = sizeof found;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &m_interfaceClass, index, &found))
        return nullptr;

    m_detail.reset();
    DWORD size = 0;
    if (SetupDiGetDeviceInterfaceDetailA(set, &found, nullptr, 0, &size, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return nullptr;

    m_detail.reset(new (std::nothrow) std::byte[size]);
    if (!m_detail)
        return nullptr;

    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(m_detail.get());
    detail->cbSize = sizeof *detail; // SetupAPI wants the size of the fixed part here, not that of the buffer
    if (!SetupDiGetDeviceInterfaceDetailA(set, &found, detail, size, nullptr, nullptr))
        return nullptr;
    return detail->DevicePath;
}
