// A hearing instrument on one channel: the DSP chip, its ADC and its non-volatile memory.
#pragma once

#include "simulator/adapter/Eeprom.h"
#include "simulator/adapter/Flash.h"

#include <array>
#include <functional>

namespace sim
{

struct ChipOptions
{
    int version = 0x20000; // 0x10005, 0x20000, or 0x30002 to 0x3000F
    std::size_t ramWords = 0x10000;
    std::size_t storageBytes = 0x20000;
    std::size_t flashPageSize = 128;
    int flashAddressBytes = 3;
};

// Everything in wire order. X, Y and peripheral words have two bytes, P words four.
struct ChipMemory
{
    Bytes x;
    Bytes y;
    Bytes p;
    Bytes peripherals;
    Bytes adc;
    Bytes storage; // EEPROM or flash

    bool operator==(const ChipMemory&) const = default;
};

class Chip
{
public:
    // The memories start full of noise, which differs with the seed.
    Chip(const ChipOptions& options, const Clock& clock, std::uint32_t seed);
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    // The wires. False: the transfer was not acknowledged.
    [[nodiscard]] bool Write(unsigned device, ByteView message);
    [[nodiscard]] bool Read(unsigned device, ByteBuffer buffer);
    void SetLine(unsigned line, unsigned level);
    [[nodiscard]] std::uint8_t LineLevel(unsigned line) const;

    ChipMemory memory;
    Eeprom eeprom;
    Flash flash;
    std::array<std::uint8_t, 2> flashIdentification{};

    bool running = true;
    int boots = 0;
    unsigned startAddress = 0;
    bool adcAccess = false;

    // Replaces the boot line, which otherwise is low for 100 ms after a boot.
    std::function<bool()> bootLineIsHigh;
    // Runs after every write on the bus; a test plays a defective memory with it.
    std::function<void()> afterWrite;

private:
    // The registers of the debug port decide what its opcodes do.
    struct Register
    {
        unsigned first = 0;
        unsigned second = 0;
        unsigned extra = 0;

        bool operator==(const Register&) const = default;
    };

    enum class Reply
    {
        None,
        Ram,
        Latch,
        Flash,
    };

    struct PortState
    {
        std::array<Register, 0x19> registers{};
        unsigned address = 0;
        unsigned value = 0;
        unsigned keptValue = 0;
        unsigned pramPointer = 0;
        int serviceStep = 0;
        std::array<std::uint8_t, 2> latch{};
        std::size_t latched = 0;
        Reply reply = Reply::None;
        Bytes* replyRam = nullptr;
        std::size_t replyOffset = 0;
    };

    // Chip.cpp
    [[nodiscard]] bool IsNew() const { return m_version >= 0x30002; }
    [[nodiscard]] bool AdcAnswers() const { return !IsNew() || adcAccess; }
    [[nodiscard]] bool Deliver(unsigned device, ByteView message);
    void WriteControlDevice(ByteView message);
    void Stop();
    void Boot();

    // ChipDebugPort.cpp
    void WritePort(ByteView message);
    void ReadPort(ByteBuffer buffer);
    void WriteRam(Bytes& ram, unsigned address, std::size_t wordSize, ByteView data);
    void OfferRam(Bytes& ram, unsigned address, std::size_t wordSize);
    void UseFirstPeripheralRegister(ByteView argument);
    void UseSecondPeripheralRegister(unsigned word);
    void ReadPeripheral(unsigned address);
    void WritePeripheral(unsigned address);
    void Serve(ByteView argument);
    void ExpectSetUp(unsigned op, unsigned second) const;

    int m_version;
    const Clock& m_clock;
    PortState m_port;
    bool m_heldInReset = false;
    std::optional<std::uint32_t> m_bootingUntil;
};

} // namespace sim
