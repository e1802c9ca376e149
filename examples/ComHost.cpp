// A host of Vn3Quillo.dll: detects the hybrid on each ear, writes and reads back its memories, and boots it.
#include "comserver/Vn3Quillo.h"

#include <wrl/client.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using Microsoft::WRL::ComPtr;

namespace
{

using UniqueBstr = std::unique_ptr<OLECHAR, decltype(&SysFreeString)>;

void Check(HRESULT result, const char* step)
{
    if (FAILED(result))
    {
        char text[80];
        std::snprintf(text, sizeof text, "%s failed with 0x%08lX", step, result);
        throw std::runtime_error(text);
    }
}

ComPtr<IMemorySpace> FindSpace(IHybrid& hybrid, const wchar_t* name)
{
    const UniqueBstr text(SysAllocString(name), SysFreeString);
    VARIANT key{};
    V_VT(&key) = VT_BSTR;
    V_BSTR(&key) = text.get();

    ComPtr<IMemorySpaces> spaces;
    ComPtr<IMemorySpace> space;
    Check(hybrid.get_MemorySpaces(&spaces), "get_MemorySpaces");
    Check(spaces->get_Item(key, &space), "get_Item");
    return space;
}

// The address is in words of the space, the count in bytes.
void WriteAndReadBack(IRawCommDevice& device, LONG channel, IHybrid& hybrid, const wchar_t* spaceName)
{
    const ComPtr<IMemorySpace> space = FindSpace(hybrid, spaceName);
    std::array<BYTE, 4> written{0x12, 0x34, 0x56, 0x78};
    std::array<BYTE, 4> read{};
    Check(device.Write(channel, &hybrid, space.Get(), 0x100, written.size(), written.data()), "Write");
    Check(device.Read(channel, &hybrid, space.Get(), 0x100, read.size(), read.data()), "Read");

    std::printf("    wrote 12 34 56 78 to %ls, read back %02X %02X %02X %02X\n", spaceName, read[0], read[1], read[2],
                read[3]);
    if (read != written)
        throw std::runtime_error("The memory did not keep what was written");
}

void UseEar(IRawCommDevice& device, LONG channel, const char* ear)
{
    ComPtr<IHybrid> hybrid;
    LONG version = 0;
    Check(device.DetectHybrid(channel, &hybrid), "DetectHybrid");
    Check(hybrid->get_DSPVersion(&version), "get_DSPVersion");
    std::printf("%s ear: found a chip of version %ld.%ld\n", ear, version >> 16, version & 0xFFFF);

    Check(device.BootToROM(channel, hybrid.Get()), "BootToROM"); // stops the chip and makes its memories accessible
    WriteAndReadBack(device, channel, *hybrid.Get(), L"XRAM");
    WriteAndReadBack(device, channel, *hybrid.Get(), L"EEPROM"); // overwrites a part of the instrument's program

    Check(device.BootFromEEPROM(channel, hybrid.Get()), "BootFromEEPROM");
    Check(device.WaitForBootCompleted(channel, hybrid.Get()), "WaitForBootCompleted");
    std::puts("    booted the instrument");
}

void UseAdapter()
{
    CLSID classId{};
    ComPtr<IRawCommDevice> device;
    Check(CLSIDFromProgID(L"Vantor3.QuilloCommDevice", &classId), "CLSIDFromProgID");
    Check(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IRawCommDevice,
                           reinterpret_cast<void**>(device.GetAddressOf())),
          "CoCreateInstance");
    Check(device->Initialize(0), "Initialize");
    std::puts("Created Vantor3.QuilloCommDevice and opened the adapter");

    UseEar(*device.Get(), 0, "Right");
    UseEar(*device.Get(), 1, "Left");
}

} // namespace

int main()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return EXIT_FAILURE;

    int status = EXIT_SUCCESS;
    try
    {
        UseAdapter();
    }
    catch (const std::runtime_error& error)
    {
        std::puts(error.what());
        status = EXIT_FAILURE;
    }
    CoUninitialize();
    return status;
}
