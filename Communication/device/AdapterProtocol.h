// The wire interface of the adapter's driver and firmware. All records are little-endian.
#pragma once

#include "Communication/device/DeviceTypes.h"

#include <windows.h>

#include <cstddef>

inline constexpr GUID GUID_DEVINTERFACE_ADAPTER = {
    0x23F46693, 0xC526, 0x41EB, {0x86, 0xEF, 0x96, 0x5B, 0xD2, 0x74, 0x7C, 0x7E}};

// Driver control codes.                                         input              output or second buffer
constexpr DWORD IOCTL_ADAPTER_VENDOR_WRITE = 0x222008;         // VendorWriteRecord
constexpr DWORD IOCTL_ADAPTER_GET_INTERFACE_INFO = 0x222024;   //                   InterfaceInformation
constexpr DWORD IOCTL_ADAPTER_PREPARE_PIPE = 0x222028;         // Pipe
constexpr DWORD IOCTL_ADAPTER_BULK_READ = 0x22203A;            // Pipe              bytes from the adapter
constexpr DWORD IOCTL_ADAPTER_BULK_WRITE = 0x22203D;           // Pipe              bytes for the adapter
constexpr DWORD IOCTL_ADAPTER_RESET = 0x222044;                //
constexpr DWORD IOCTL_ADAPTER_CONTROLLER_RAM_WRITE = 0x222049; // SetupRecord       bytes for the controller's RAM
constexpr DWORD IOCTL_ADAPTER_VENDOR_REQUEST = 0x22204C;       // SetupRecord       the reply, status byte first
constexpr DWORD IOCTL_ADAPTER_SET_DRIVER_BYTE = 0x222050;      // 1 byte
constexpr DWORD IOCTL_ADAPTER_GET_DRIVER_BYTE = 0x222054;      //                   1 byte
constexpr DWORD IOCTL_ADAPTER_SET_DRIVER_WORD = 0x222058;      // 4 bytes
constexpr DWORD IOCTL_ADAPTER_GET_DRIVER_WORD = 0x22205C;      //                   4 bytes

enum VendorRequest : Byte
{
    REQ_FIRMWARE_LOAD = 0xA0,
    REQ_GET_IDENTITY = 0xB0,
    REQ_I2C_SHORT_WRITE_CH0 = 0xB1,
    REQ_I2C_SHORT_WRITE_CH1 = 0xB2,
    REQ_I2C_READ_CH0 = 0xB3,
    REQ_I2C_READ_CH1 = 0xB4,
    REQ_SET_CHANNEL_MODE_CH0 = 0xB5,
    REQ_SET_CHANNEL_MODE_CH1 = 0xB6,
    REQ_I2C_WRITE_CH0 = 0xB7,
    REQ_I2C_WRITE_CH1 = 0xB8,
    REQ_SET_CONTROL_LINES_CH0 = 0xB9,
    REQ_SET_CONTROL_LINES_CH1 = 0xBA,
    REQ_SET_SWITCH = 0xBB,
    REQ_GET_LINE_LEVEL_CH0 = 0xBE,
    REQ_GET_LINE_LEVEL_CH1 = 0xBF,
    REQ_ECHO = 0xC0,
};

constexpr VendorRequest ForChannel(VendorRequest channel0Request, Channel channel)
{
    return static_cast<VendorRequest>(ByteOf(channel0Request + channel, 0));
}

// The first reply byte of a vendor request that was carried out.
constexpr Byte kStatusDone = 1;

struct SetupRecord
{
    VendorRequest request{};
    Byte pad = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};
static_assert(sizeof(SetupRecord) == 6);

struct VendorWriteRecord
{
    SetupRecord setup;
    std::uint16_t length = 1;
    Byte direction = 0; // host to device
    Byte data = 0;
};
static_assert(sizeof(VendorWriteRecord) == 10);

// The USB stack's USBD_INTERFACE_INFORMATION. A pointer precedes NumberOfPipes, so the place of that field follows
// the bitness of the driver, not that of this process.
struct InterfaceInformation
{
    std::uint16_t length;
    Byte unused2[2];
    Byte interfaceClass;
    Byte unused5[7];
    std::uint32_t numberOfPipes32;
    std::uint32_t numberOfPipes64;
    Byte unused20[1004];
};
static_assert(sizeof(InterfaceInformation) == 1024);
static_assert(offsetof(InterfaceInformation, interfaceClass) == 4);
static_assert(offsetof(InterfaceInformation, numberOfPipes32) == 12);
static_assert(offsetof(InterfaceInformation, numberOfPipes64) == 16);

// The bulk pipes.
enum class Pipe : std::uint32_t
{
    FirstOut = 0,
    SecondOut = 1,
    FirstIn = 2,
    SecondIn = 3,
};
constexpr std::uint32_t kPipeCount = 4;
constexpr int kPacketSize = 64;

// I2C transfers.
constexpr int kShortWriteSize = 3;                               // fits into a setup record
constexpr int kMaxWriteSize = 2 * kPacketSize + 1;               // two pipes, and one byte in the setup record
constexpr int kControlReadSize = kPacketSize - 1;                // the control reply less its status byte
constexpr int kMaxReadSize = kControlReadSize + 2 * kPacketSize; // the control reply and two pipes

constexpr int kIdentityReplySize = 256;

// The USB controller.
constexpr int kControllerRamSize = 0x2000;
constexpr std::uint16_t kControllerCpuControl = 0xE600;
constexpr Byte kControllerHold = 1;
constexpr Byte kControllerRun = 0;
