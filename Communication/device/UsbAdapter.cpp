// Finding and opening the adapter.
#include "Communication/device/UsbAdapter.h"

#include "Communication/device/DebugPrint.h"
#include "Communication/device/DeviceInterfaceFinder.h"
#include "Communication/device/Driver.h"
#include "Communication/win32/Module.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace
{

constexpr Byte kDriverByte = 1;
constexpr std::uint32_t kDriverWord = 7000;

// The identity text reads "quillo 1.2". Only the start of the word is compared.
constexpr std::string_view kIdentityPrefix = std::string_view("quillo").substr(0, 4);
constexpr std::size_t kVersionOffset = 7;
constexpr double kOldestUsableVersion = 1.2;

constexpr DWORD kPauseAfterResetMs = 2000;
constexpr DWORD kPauseAfterDownloadMs = 3000;
constexpr DWORD kPauseAfterSwitchMs = 1500;

// The decimal number at the start of the text, or 0. Unlike atof, it ignores the locale, which is the host's and may
// have a decimal comma.
double LeadingNumber(std::string_view text) noexcept
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    if (text.starts_with('+'))
        text.remove_prefix(1);

    double number = 0;
    if (text.find_first_of("0123456789.") == 0) // from_chars would also take "inf"
        std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

bool IsCurrentIdentity(std::string_view identity) noexcept
{
    return identity.starts_with(kIdentityPrefix) && identity.size() > kVersionOffset &&
           LeadingNumber(identity.substr(kVersionOffset)) >= kOldestUsableVersion;
}

bool IsWow64() noexcept
{
    // Looked up at run time because not every version of Windows has it.
    const auto ask = win32::FindExport<BOOL WINAPI(HANDLE, BOOL*)>(GetModuleHandleA("kernel32"), "IsWow64Process");
    BOOL wow64 = FALSE;
    return ask && ask(GetCurrentProcess(), &wow64) && wow64;
}

} // namespace

UsbAdapter::UsbAdapter() noexcept : m_logHandle(OpenLog()) {}

UsbAdapter::~UsbAdapter() = default;

bool UsbAdapter::Open() noexcept
{
    if (m_deviceHandle.IsOpen())
        return false;

    DeviceInterfaceFinder finder(GUID_DEVINTERFACE_ADAPTER);
    const char* path = finder.FindDevicePath(0);
    if (path && GetPipeCount(OpenPath(path)) == kPipeCount)
        return true;

    Close();
    return false;
}

bool UsbAdapter::Close() noexcept
{
    const bool wasOpen = m_deviceHandle.IsOpen();
    m_deviceHandle.Close();
    return wasOpen;
}

HANDLE UsbAdapter::OpenPath(const char* path) noexcept
{
    if (OpenDevice(path) && SetDriverByte(kDriverByte) && SetDriverWord(kDriverWord) &&
        (RunsCurrentFirmware() || ReplaceFirmware(path)))
        std::ignore = EchoCheck(m_deviceHandle.Get()); // every long transfer checks again for itself
    else
        Close();
    return m_deviceHandle.Get();
}

bool UsbAdapter::OpenDevice(const char* path) noexcept
{
    m_deviceHandle =
        win32::FileHandle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    return m_deviceHandle.IsOpen();
}

// Resets an adapter that has its pipes but does not say who it is.
bool UsbAdapter::RunsCurrentFirmware() noexcept
{
    if (GetPipeCount(m_deviceHandle.Get()) != kPipeCount)
        return false;

    char identity[kIdentityReplySize]{}; // GetIdentity never fills the last byte, so the text stays terminated
    if (GetIdentity(identity, sizeof identity))
        return IsCurrentIdentity(identity);

    std::ignore = driver::Control(m_deviceHandle.Get(), IOCTL_ADAPTER_RESET); // the download follows either way
    Sleep(kPauseAfterResetMs);
    return false;
}

bool UsbAdapter::ReplaceFirmware(const char* path) noexcept
{
    if (!DownloadFirmware(m_deviceHandle.Get(), "QUILLO.HEX"))
        return false;

    // The controller restarts with its new program, and has to be opened anew once it is back.
    Close();
    Sleep(kPauseAfterDownloadMs);
    if (!OpenDevice(path) || GetPipeCount(m_deviceHandle.Get()) != kPipeCount)
        return false;

    std::ignore = SetSwitch(0); // ChipAccess sends it again after every open, and checks it then
    Sleep(kPauseAfterSwitchMs);
    return true;
}

std::uint32_t UsbAdapter::GetPipeCount(HANDLE device) noexcept
{
    InterfaceInformation information{};
    if (!driver::Control(device, IOCTL_ADAPTER_GET_INTERFACE_INFO, nullptr, 0, &information, sizeof information))
        return 0;

    const bool driverIs64Bit = sizeof(void*) == 8 || IsWow64();
    const std::uint32_t pipes = driverIs64Bit ? information.numberOfPipes64 : information.numberOfPipes32;
    DebugPrint("Class: %d\nLength: %d\nNumberOfPipes: %d\n", information.interfaceClass, information.length, pipes);
    return pipes;
}
