// The instrument's I2C devices and control lines.
#include "simulator/adapter/Chip.h"

#include <algorithm>

namespace sim
{

Chip::Chip(const ChipOptions& options, const Clock& clock, std::uint32_t seed)
    : memory{.x = Noise(2 * options.ramWords, seed + 1),
             .y = Noise(2 * options.ramWords, seed + 2),
             .p = Noise(4 * options.ramWords, seed + 3),
             .peripherals = Noise(2 * options.ramWords, seed + 4),
             .adc = Noise(256, seed + 5),
             .storage = Noise(options.storageBytes, seed + 6)},
      eeprom(memory.storage, clock), flash(memory.storage, options.flashPageSize), m_version(options.version),
      m_clock(clock)
{
    // Register 0x52 holds the signature, which only new chips have.
    constexpr std::size_t kSignature = std::size_t{2} * 0x52;
    memory.peripherals[kSignature] = IsNew() ? static_cast<std::uint8_t>(0x30 | (m_version & 0x0F)) : 0;
    memory.peripherals[kSignature + 1] = IsNew() ? 0x10 : 0;

    if (IsNew())
    {
        const std::uint8_t size = options.flashPageSize == 128 ? 0x40 : 0x20;
        flashIdentification = {static_cast<std::uint8_t>(size + options.flashAddressBytes - 2), size};

        // The header of the flash tells its number of pages.
        const std::size_t pages = options.storageBytes / options.flashPageSize;
        memory.storage[4] = static_cast<std::uint8_t>(pages);
        memory.storage[5] = static_cast<std::uint8_t>(pages >> 8);
    }
}

bool Chip::Write(unsigned device, ByteView message)
{
    const bool acknowledged = !m_heldInReset && Deliver(device, message);
    if (afterWrite)
        afterWrite();
    return acknowledged;
}

bool Chip::Deliver(unsigned device, ByteView message)
{
    switch (device)
    {
    case 0x28:
        WritePort(message);
        return true;

    case 0x2A:
        if (AdcAnswers())
            std::ranges::copy(message, memory.adc.begin());
        return AdcAnswers();

    case 0x2F:
        if (IsNew())
            WriteControlDevice(message);
        return IsNew();

    case 0x50:
        return !IsNew() && eeprom.Write(message);

    case 0x00:
        Expect(message.size() == 1 && message[0] == 0x06, "general call: unknown command");
        if (IsNew())
            Boot();
        return IsNew();

    default:
        throw Violation("write to an unknown I2C device");
    }
}

bool Chip::Read(unsigned device, ByteBuffer buffer)
{
    if (m_heldInReset)
        return false;

    switch (device)
    {
    case 0x28:
        ReadPort(buffer);
        return true;

    case 0x2A:
        if (m_version == 0x10005) // its ADC cannot be read back
        {
            std::ranges::fill(buffer, 0xFF);
            buffer[0] = 0x00;
        }
        else if (AdcAnswers())
        {
            std::copy_n(memory.adc.begin(), buffer.size(), buffer.begin());
        }
        return AdcAnswers();

    case 0x50:
        return !IsNew() && eeprom.Read(buffer);

    default:
        throw Violation("read from an unknown I2C device");
    }
}

void Chip::WriteControlDevice(ByteView message)
{
    if (message.size() == 1 && message[0] == 0x08)
    {
        Stop();
        return;
    }
    Expect(message.size() == 2 && message[0] == 0x00 && (message[1] == 0x80 || message[1] == 0x88),
           "control device: unknown command");
    adcAccess = message[1] == 0x80;
}

// The model's guess: line 0 holds an old chip in reset, from which it comes out stopped, and line 1 is its EEPROM's.
void Chip::SetLine(unsigned line, unsigned level)
{
    Expect(line <= 1 && level <= 1, "unknown control line setting");
    if (IsNew() || line != 0)
        return;

    m_heldInReset = level == 0;
    if (m_heldInReset)
        Stop();
}

std::uint8_t Chip::LineLevel(unsigned line) const
{
    Expect(line == 0, "level of an unknown line");
    const bool booting = m_bootingUntil && m_clock.IsBefore(*m_bootingUntil);
    return (bootLineIsHigh ? bootLineIsHigh() : !booting) ? 1 : 0;
}

// The model assumes the worst: stopping and booting both lose the debug setup.
void Chip::Stop()
{
    m_port = {};
    adcAccess = false;
    running = false;
}

void Chip::Boot()
{
    Stop();
    running = true;
    ++boots;
    m_bootingUntil = m_clock.now + 100;
}

} // namespace sim
