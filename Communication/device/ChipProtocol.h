// The wire interface of the hearing instrument: its I2C devices and the instructions of the chip's debug port.
// What opcodes and registers mean inside the chip is not known to us; they are named for their use here.
#pragma once

#include "Communication/device/DeviceTypes.h"

#include <array>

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

// Register 0x50 is the one that Ping reads. It is cleared around the debug setup.
constexpr int kPingRegister = 0x50;
constexpr RegisterWrite kClearPingRegister{kPingRegister, {0x00, 0x00}};

// What the first bytes of the ADC space read as on a chip of version 1.5, whatever was written.
constexpr std::array<Byte, 4> kVersion1AdcReading{0x00, 0xFF, 0xFF, 0xFF};

// Starting an old chip here boots it from its EEPROM.
constexpr int kBootAddress = 0x8000;

} // namespace chip
