#include "simulator/Simulator.h"

#include "Communication/win32/Module.h"

#include <setupapi.h>

#include <cstring>

namespace sim
{
namespace
{

constexpr GUID kInterfaceClass = {0x23F46693, 0xC526, 0x41EB, {0x86, 0xEF, 0x96, 0x5B, 0xD2, 0x74, 0x7C, 0x7E}};
constexpr bool kIs64Bit = sizeof(void*) == 8;

// Looked up rather than imported, because the attached module may be this program.
auto* const RealCreateFile = win32::FindExport<decltype(CreateFileA)>(GetModuleHandleA("kernel32"), "CreateFileA");
auto* const RealCloseHandle = win32::FindExport<decltype(CloseHandle)>(GetModuleHandleA("kernel32"), "CloseHandle");

Simulator* g_simulator = nullptr;

template <class Result>
Result Fail(DWORD error, Result result)
{
    SetLastError(error);
    return result;
}

// No exception may travel back into the module under test.
template <class Result, class Call>
Result Strictly(Result failure, Call call)
{
    try
    {
        return call();
    }
    catch (const Violation& violation)
    {
        g_simulator->violations.emplace_back(violation.what());
        return Fail(ERROR_INVALID_PARAMETER, failure);
    }
}

} // namespace

struct Simulator::Hooks
{
    static HDEVINFO WINAPI GetClassDevs(const GUID* interfaceClass, PCSTR enumerator, HWND window, DWORD flags)
    {
        return Strictly(INVALID_HANDLE_VALUE, [&]() -> HDEVINFO {
            Expect(*interfaceClass == kInterfaceClass && !enumerator && !window && flags == 0x12,
                   "SetupAPI: not a search for present adapters");
            ++g_simulator->m_deviceSets;
            return g_simulator;
        });
    }

    static BOOL WINAPI EnumInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device, const GUID* interfaceClass, DWORD index,
                                      SP_DEVICE_INTERFACE_DATA* found)
    {
        return Strictly(FALSE, [&] {
            Expect(set == g_simulator && !device && *interfaceClass == kInterfaceClass &&
                       found->cbSize == (kIs64Bit ? 32 : 28),
                   "SetupAPI: malformed enumeration");
            return index == 0 && g_simulator->adapter.IsPresent() ? TRUE : Fail(ERROR_NO_MORE_ITEMS, FALSE);
        });
    }

    static BOOL WINAPI GetInterfaceDetail(HDEVINFO /*set*/, SP_DEVICE_INTERFACE_DATA* /*found*/,
                                          SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size, DWORD* required,
                                          SP_DEVINFO_DATA* /*device*/)
    {
        return Strictly(FALSE, [&] {
            constexpr DWORD kSize = sizeof(DWORD) + sizeof kDevicePath;
            if (required)
                *required = kSize;
            if (size < kSize)
                return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);

            Expect(detail->cbSize == (kIs64Bit ? 8 : 5), "SetupAPI: wrong size of the detail record");
            std::memcpy(reinterpret_cast<char*>(detail) + sizeof(DWORD), kDevicePath, sizeof kDevicePath);
            return TRUE;
        });
    }

    static BOOL WINAPI DestroyDeviceSet(HDEVINFO set)
    {
        return Strictly(FALSE, [&] {
            Expect(set == g_simulator && g_simulator->m_deviceSets > 0, "SetupAPI: no such device set");
            --g_simulator->m_deviceSets;
            return TRUE;
        });
    }

    static HANDLE WINAPI Open(LPCSTR path, DWORD access, DWORD sharing, SECURITY_ATTRIBUTES* security,
                              DWORD disposition, DWORD flags, HANDLE pattern)
    {
        if (std::strcmp(path, kDevicePath) != 0)
            return RealCreateFile(path, access, sharing, security, disposition, flags, pattern);

        return Strictly(INVALID_HANDLE_VALUE, [&] {
            Expect(access == GENERIC_WRITE && sharing == FILE_SHARE_WRITE && !security &&
                       disposition == OPEN_EXISTING && flags == 0 && !pattern,
                   "the device is opened with the wrong arguments");
            g_simulator->usb.Add([] { return std::string("open"); });
            if (!g_simulator->adapter.IsPresent())
                return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);

            HANDLE device = CreateEventA(nullptr, FALSE, FALSE, nullptr); // any real handle will do
            g_simulator->m_devices[device] = g_simulator->adapter.Attachment();
            return device;
        });
    }

    static BOOL WINAPI Close(HANDLE handle)
    {
        if (g_simulator->m_devices.erase(handle) > 0)
            g_simulator->usb.Add([] { return std::string("close"); });
        return Strictly(FALSE, [&] {
            Expect(handle != INVALID_HANDLE_VALUE && RealCloseHandle(handle), "a handle is closed that is not open");
            return TRUE;
        });
    }

    static BOOL WINAPI Control(HANDLE handle, DWORD code, void* input, DWORD inputSize, void* output, DWORD outputSize,
                               DWORD* returned, OVERLAPPED* overlapped)
    {
        return Strictly(FALSE, [&] {
            const auto device = g_simulator->m_devices.find(handle);
            Expect(device != g_simulator->m_devices.end(), "request through a handle that is not open");
            Expect(returned && !overlapped, "request that is not synchronous");

            const auto count =
                g_simulator->driver.Control(device->second, {code,
                                                             {static_cast<const std::uint8_t*>(input), inputSize},
                                                             {static_cast<std::uint8_t*>(output), outputSize}});
            *returned = static_cast<DWORD>(count.value_or(0));
            return count ? TRUE : Fail(ERROR_GEN_FAILURE, FALSE);
        });
    }

    static void WINAPI Pause(DWORD milliseconds)
    {
        g_simulator->clock.now += milliseconds;
        g_simulator->sleptMs += milliseconds;
        for (Transcript* transcript : {&g_simulator->usb, &g_simulator->bus})
            transcript->Add([&] { return "sleep " + std::to_string(milliseconds); });
    }

    static DWORD WINAPI Ticks() { return g_simulator->clock.now; }

    static void WINAPI DebugText(LPCSTR text)
    {
        g_simulator->debuggerOutput.emplace_back(text);
        if (g_simulator->onDebuggerOutput)
            g_simulator->onDebuggerOutput(text);
    }

    static void WINAPI WideDebugText(LPCWSTR text) { g_simulator->wideDebuggerOutput.emplace_back(text); }
};

Simulator::Simulator()
{
    if (g_simulator)
        throw std::logic_error("there is a simulator already");
    g_simulator = this;

    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    driver.is64Bit = kIs64Bit || wow64;
}

Simulator::~Simulator()
{
    g_simulator = nullptr;
}

void Simulator::Attach(HMODULE module)
{
    m_imports.Redirect(module, "SetupDiGetClassDevsA", Hooks::GetClassDevs);
    m_imports.Redirect(module, "SetupDiEnumDeviceInterfaces", Hooks::EnumInterfaces);
    m_imports.Redirect(module, "SetupDiGetDeviceInterfaceDetailA", Hooks::GetInterfaceDetail);
    m_imports.Redirect(module, "SetupDiDestroyDeviceInfoList", Hooks::DestroyDeviceSet);
    m_imports.Redirect(module, "CreateFileA", Hooks::Open);
    m_imports.Redirect(module, "CloseHandle", Hooks::Close);
    m_imports.Redirect(module, "DeviceIoControl", Hooks::Control);
    m_imports.Redirect(module, "Sleep", Hooks::Pause);
    m_imports.Redirect(module, "GetTickCount", Hooks::Ticks);
    m_imports.Redirect(module, "OutputDebugStringA", Hooks::DebugText);
    m_imports.Redirect(module, "OutputDebugStringW", Hooks::WideDebugText);
}

void Simulator::Record()
{
    for (Transcript* transcript : {&usb, &bus})
    {
        *transcript = {};
        transcript->Enable(true);
    }
}

} // namespace sim
