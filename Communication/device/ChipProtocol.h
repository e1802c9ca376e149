// The wire interface of the hearing instrument: its I2C devices and the instructions of the chip's debug port.
// What opcodes and registers mean inside the chip is not known to us; they are named for their use here.
#pragma once

#include "Communication/device/DeviceTypes.h"

#include <array>
#include <optional>

namespace chip
{

// I2C devices on a channel.
constexpr IicAddress kGeneralCall = 0x00;
constexpr IicAddress kDebugPort = 0x28;
constexpr IicAddress kAdc = 0x2A;
constexpr IicAddress kControlDevice = 0x2F; // new chips
constexpr IicAddress kEeprom = 0x50;        // old chips

// Modes of the adapter's channel.
constexpr Byte kBaseMode = 0;
constexpr Byte kNewChipMode = 1; // for a new chip that is set up for debugging

// Opcodes of the debug port. From 0x08 on, an opcode is also the number of a register that can be loaded.
enum Opcode : Byte
{
    kOpSetValue = 0x02,
    kOpSetAddress = 0x03,
    kOpKeepValue = 0x04,
    kOpLoadRegister = 0x05,
    kOpSetPramAddress = 0x08,
    kOpWriteXram = 0x09,
    kOpWriteYram = 0x0B,
    kOpReadXram = 0x0D,
    kOpReadYram = 0x0F,
    kOpRun = 0x10,
    kOpPeripheralFirst = 0x11,
    kOpService = 0x13, // serves P RAM or the SPI flash, as the address set before it selects
    kOpPeripheralSecond = 0x18,
};

struct Instruction
{
    Byte op;
    Byte b1;
    Byte b2;
};
static_assert(sizeof(Instruction) == 3);

// An instruction that carries the low 16 bits of a number, low byte first.
constexpr Instruction WithWord(Opcode op, int word)
{
    return {op, ByteOf(word, 0), ByteOf(word, 1)};
}

constexpr Instruction SetAddress(int address)
{
    return WithWord(kOpSetAddress, address);
}

constexpr Instruction kRun{kOpRun, 0x00, 0x00};

// What goes into one register of the debug port; DebugPort::Load sends it as five instructions.
struct RegisterLoad
{
    Byte target;
    Byte a, b;
    Byte c, d;
    Byte x = 0x00;
};

// A peripheral register: its address, and its content in wire order.
using RegisterBytes = std::array<Byte, 2>;
struct RegisterWrite
{
    int address;
    RegisterBytes bytes;
};

// One setting of the channel's control lines, and the pause after it.
struct LineStep
{
    Byte first;
    Byte second;
    unsigned pauseMs;
};

// ---- Stopping and booting

constexpr Byte kStopCommand = 0x08;      // to the control device of a new chip
constexpr Byte kGeneralCallReset = 0x06; // boots a new chip

constexpr LineStep kStopOldChip[] = {{0, 0, 200}, {0, 1, 20}, {1, 0, 10}, {1, 1, 0}};
constexpr LineStep kResetEeprom[] = {{1, 0, 10}, {1, 1, 0}};
constexpr RegisterWrite kPrepareBoot{0x0000, {0xA0, 0x00}};
constexpr int kBootAddress = 0x8000; // an old chip that is started here boots from its EEPROM
constexpr Byte kBootLine = 0;        // stays high once it has

// ---- The debug setup

// clang-format off
constexpr RegisterLoad kDebugSetup[] = {
    {0x08, 0x60, 0x00, 0x42, 0x88},
    {0x09, 0x60, 0x00, 0x42, 0x98},
    {0x0A, 0x60, 0x00, 0xC2, 0x88},
    {0x0B, 0x60, 0x00, 0xC2, 0x98},
    {0x0C, 0x60, 0x00, 0x02, 0x88},
    {0x0D, 0x60, 0x00, 0x02, 0x98},
    {0x0E, 0x60, 0x00, 0x82, 0x88},
    {0x0F, 0x60, 0x00, 0x82, 0x98},
    {0x10, 0x08, 0x00, 0x48, 0x80},
    {0x11, 0x1C, 0x00, 0x43, 0xA8},
    {0x12, 0x60, 0x00, 0x03, 0xAC},
};
// clang-format on
constexpr RegisterLoad kOldChipDebugSetup{kOpService, 0x1C, 0x80, 0x08, 0x81};
constexpr RegisterWrite kNewChipDebugSetup{0x51, {0x02, 0x00}};

// ---- Peripheral registers: an access goes through two registers of the debug port, one of which holds the address

constexpr RegisterLoad ReadSource(int address)
{
    return {kOpPeripheralFirst, ByteOf(address, 0), ByteOf(address, 1), 0x43, 0xA8, 0x03};
}

constexpr RegisterLoad WriteTarget(int address)
{
    return {kOpPeripheralSecond, ByteOf(address, 0), ByteOf(address, 1), 0x03, 0xA8};
}

constexpr RegisterLoad kReadTarget{kOpPeripheralSecond, 0x60, 0x00, 0x03, 0xA8};
constexpr RegisterLoad kWriteSource{kOpPeripheralFirst, 0x60, 0x00, 0x43, 0xA8};
constexpr Instruction kFetchRegister{kOpPeripheralFirst, 0x00, 0x00};
constexpr Instruction kOfferRegister{kOpPeripheralSecond, 0x00, 0x00};
constexpr Instruction kStoreRegister{kOpPeripheralSecond, 0x11, 0x1D};

constexpr int kPingRegister = 0x50; // also cleared around the debug setup
constexpr RegisterWrite kClearPingRegister{kPingRegister, {0x00, 0x00}};
constexpr int kSignatureRegister = 0x52; // new chips

// ---- P RAM: reached through services whose addresses differ between the generations

struct PramServices
{
    int read;
    int write;
};
constexpr PramServices kOldPramServices{0x801A, 0x801E};
constexpr PramServices kNewPramServices{0x8FE3, 0x8FEF};
constexpr int kPramPointer = 0x0004;
constexpr Instruction kStartPramRead{kOpService, 0x03, 0x04};

// ---- ADC

// Each goes to the control device of a new chip, behind kAdcSwitch.
constexpr Byte kAdcSwitch = 0x00;
constexpr Byte kAdcAccessOn = 0x80;
constexpr Byte kAdcAccessOff = 0x88;

// What the first bytes read as on a chip of version 1.5.
constexpr std::array<Byte, 4> kVersion1AdcReading{0x00, 0xFF, 0xFF, 0xFF};

// ---- The I2C EEPROM of old chips

constexpr int kEepromAddressSpace = 0x10000;
constexpr RegisterLoad kProtectionControl{kOpPeripheralFirst, 0x40, 0x00, 0x03, 0xA8};
constexpr Instruction kLiftProtection[] = {{kOpSetAddress, 0x00, 0x08}, {kOpPeripheralFirst, 0x03, 0x00}};
constexpr Instruction kReinsertProtection[] = {{kOpSetAddress, 0x00, 0x00}, {kOpPeripheralFirst, 0x00, 0x00}};

// ---- The SPI flash of new chips

constexpr int kFlashAddressSpace = 0x1000000;
constexpr int kPageCountAddress = 4; // where the flash's header holds its number of pages, as a little-endian word

// Each service is selected by its address, and then takes its arguments behind kOpService.
constexpr RegisterLoad kFlashServiceSetup{kOpService, 0xE2, 0x8F, 0x08, 0x81};
constexpr int kSelectPageForRead = 0x8FA0;
constexpr int kReadFromPage = 0x8FAC;
constexpr int kFillPage = 0x8FB3;
constexpr int kReportStatus = 0x8FC8;
constexpr Instruction kProgramPage[] = {SetAddress(0x8FC2), {kOpService, 0x00, 0x40}};
constexpr Instruction kEnableCommand[] = {SetAddress(0x8FDA), {kOpService, 0x00, 0x00}};
constexpr Instruction kDisableCommand[] = {SetAddress(0x8FDA), {kOpService, 0x8C, 0x00}};
constexpr int kReplyPrefix = 2; // bytes at the start of every reply that are not data

// Peripheral registers of the SPI controller.
constexpr int kStatusRegister = 0x110;
constexpr RegisterBytes kReady{0x01, 0x00};
constexpr RegisterWrite kEnableWriting{0x40, {0x20, 0x20}};
constexpr RegisterWrite kDisableWriting{0x40, {0x00, 0x20}};
constexpr RegisterWrite kPlugInControllerSetup{0x146, {0x00, 0x00}};
constexpr RegisterWrite kComServerControllerSetup{0x146, {0x01, 0x00}};
constexpr RegisterWrite kBeginDetection[] = {
    {0x141, {0x01, 0x00}}, {0x142, {0x40, 0x00}}, {0x145, {0x40, 0x00}}, {0x146, {0x00, 0x00}}, {0x101, {0x00, 0x00}},
};
constexpr RegisterWrite kAskIdentification[] = {{0x108, {0x00, 0x00}}, {0x104, {0x00, 0x00}}, {0x102, {0x00, 0x20}}};
constexpr int kIdentificationRegister = 0x140;

struct FlashType
{
    Byte b0;
    std::optional<Byte> b1; // nothing: any
    int pageSize;
    int addressBytes;
};
constexpr FlashType kFlashTypes[] = {
    {0x41, 0x40, 128, 3},
    {0x21, 0x20, 64, 3},
    {0x40, std::nullopt, 128, 2},
    {0x20, std::nullopt, 64, 2},
};

} // namespace chip
