// The chip's debug port. A message is an opcode and its argument. Whether three bytes are an instruction or a
// one-word data write follows from the opcode and from what was loaded before.
#include "simulator/adapter/Chip.h"

#include <algorithm>

namespace sim
{

void Chip::WritePort(ByteView message)
{
    Expect(!message.empty(), "debug port: empty message");
    const unsigned op = message[0];
    const ByteView argument = message.subspan(1);
    const auto word = [&] {
        Expect(argument.size() == 2, "debug port: an instruction has three bytes");
        return WordAt(argument, 0);
    };

    m_port.reply = Reply::None;
    switch (op)
    {
    case 0x02:
        m_port.value = word();
        break;

    case 0x03:
        m_port.address = word();
        m_port.serviceStep = 0;
        break;

    case 0x04:
        Expect(word() == 0, "debug port: 04 takes no value");
        m_port.keptValue = m_port.value;
        break;

    case 0x05:
        Expect(m_port.address >= 0x08 && m_port.address < m_port.registers.size(), "debug port: no such register");
        m_port.registers[m_port.address] = {m_port.keptValue, m_port.value, word()};
        break;

    case 0x08:
        ExpectSetUp(op, 0x8842);
        Expect(m_port.address == 0x0004, "debug port: 08 does not point at the P RAM pointer");
        m_port.pramPointer = word();
        break;

    case 0x09:
    case 0x0B:
        ExpectSetUp(op, op == 0x09 ? 0x9842 : 0x98C2);
        Expect(m_port.value == 0, "debug port: RAM access with a value left over");
        WriteRam(op == 0x09 ? memory.x : memory.y, m_port.address, 2, argument);
        break;

    case 0x0D:
    case 0x0F:
        ExpectSetUp(op, op == 0x0D ? 0x9802 : 0x9882);
        Expect(m_port.value == 0 && word() == 0, "debug port: RAM access with a value left over");
        OfferRam(op == 0x0D ? memory.x : memory.y, m_port.address, 2);
        break;

    case 0x10:
        Expect(word() == 0, "debug port: 10 takes no value");
        startAddress = m_port.address;
        running = true;
        if (!IsNew() && startAddress == 0x8000)
            Boot();
        break;

    case 0x11:
        UseFirstPeripheralRegister(argument);
        break;

    case 0x13:
        Serve(argument);
        break;

    case 0x18:
        UseSecondPeripheralRegister(word());
        break;

    default:
        throw Violation("debug port: unknown opcode");
    }
}

void Chip::ReadPort(ByteBuffer buffer)
{
    switch (m_port.reply)
    {
    case Reply::Ram:
        for (std::uint8_t& byte : buffer)
            byte = (*m_port.replyRam)[m_port.replyOffset++ % m_port.replyRam->size()];
        break;

    case Reply::Latch:
        Expect(buffer.size() <= m_port.latch.size(), "debug port: a register has two bytes");
        std::copy_n(m_port.latch.begin(), buffer.size(), buffer.begin());
        break;

    case Reply::Flash:
        flash.ReadReply(buffer);
        break;

    case Reply::None:
        throw Violation("debug port: nothing was asked for");
    }
}

void Chip::ExpectSetUp(unsigned op, unsigned second) const
{
    Expect(m_port.registers[op] == Register{0x0060, second, 0}, "debug port: RAM access without the debug setup");
}

void Chip::WriteRam(Bytes& ram, unsigned address, std::size_t wordSize, ByteView data)
{
    std::size_t offset = address * wordSize;
    Expect(offset < ram.size(), "RAM: address beyond its size");
    Expect(!data.empty() && data.size() % wordSize == 0, "RAM: not a whole number of words");
    for (const std::uint8_t byte : data)
        ram[offset++ % ram.size()] = byte;
}

void Chip::OfferRam(Bytes& ram, unsigned address, std::size_t wordSize)
{
    m_port.reply = Reply::Ram;
    m_port.replyRam = &ram;
    m_port.replyOffset = address * wordSize;
    Expect(m_port.replyOffset < ram.size(), "RAM: address beyond its size");
}

// Register 0x11 fills the latch, from a peripheral register or from the message, or switches the EEPROM's protection.
void Chip::UseFirstPeripheralRegister(ByteView argument)
{
    const Register& loaded = m_port.registers[0x11];
    const auto argumentIs = [&](unsigned word) { return argument.size() == 2 && WordAt(argument, 0) == word; };

    if (loaded.second == 0xA843 && loaded.extra == 3 && argumentIs(0))
    {
        ReadPeripheral(loaded.first);
    }
    else if (loaded == Register{0x0060, 0xA843, 0})
    {
        Expect(argument.size() == 1 || argument.size() == 2, "debug port: a register has two bytes");
        std::ranges::copy(argument, m_port.latch.begin());
        m_port.latched = argument.size();
    }
    else
    {
        const bool lift = m_port.address == 0x0800 && argumentIs(0x0003);
        const bool reinsert = m_port.address == 0x0000 && argumentIs(0x0000);
        Expect(loaded == Register{0x0040, 0xA803, 0} && (lift || reinsert), "debug port: unknown use of 11");
        eeprom.writeProtected = reinsert;
    }
}

// Register 0x18 empties the latch, to the bus or into a peripheral register.
void Chip::UseSecondPeripheralRegister(unsigned word)
{
    const Register& loaded = m_port.registers[0x18];
    Expect(loaded.second == 0xA803 && loaded.extra == 0 && m_port.latched > 0, "debug port: 18 is not prepared");
    if (word == 0x1D11)
    {
        WritePeripheral(loaded.first);
    }
    else
    {
        Expect(word == 0 && loaded.first == 0x0060, "debug port: unknown use of 18");
        m_port.reply = Reply::Latch;
    }
    m_port.latched = 0;
}

void Chip::ReadPeripheral(unsigned address)
{
    const std::size_t offset = std::size_t{2} * address;
    Expect(offset < memory.peripherals.size(), "no such peripheral register");
    m_port.latch = {memory.peripherals[offset], memory.peripherals[offset + 1]};
    m_port.latched = 2;
    if (IsNew() && address == 0x110)
        m_port.latch = {static_cast<std::uint8_t>(flash.PollReady() ? 0x01 : 0x00), 0x00};
}

void Chip::WritePeripheral(unsigned address)
{
    const std::size_t offset = std::size_t{2} * address;
    Expect(offset < memory.peripherals.size(), "no such peripheral register");
    std::copy_n(m_port.latch.begin(), m_port.latched, &memory.peripherals[offset]);
    if (!IsNew())
        return;

    const unsigned value = WordAt(memory.peripherals, offset);
    if (address == 0x40)
        flash.enabledByRegister = value == 0x2020;
    if (address == 0x102 && value == 0x2000)
        std::ranges::copy(flashIdentification, &memory.peripherals[std::size_t{2} * 0x140]);
}

// Opcode 0x13 hands its argument to the service at the address that was set last.
void Chip::Serve(ByteView argument)
{
    const unsigned service = m_port.address;
    const int step = m_port.serviceStep++;
    const Register& loaded = m_port.registers[0x13];
    Expect(IsNew() || loaded == Register{0x801C, 0x8108, 0}, "debug port: service without the debug setup");

    if (service == (IsNew() ? 0x8FE3U : 0x801AU))
    {
        Expect(step == 0 && argument.size() == 2 && WordAt(argument, 0) == 0x0403, "P RAM: malformed read");
        OfferRam(memory.p, m_port.pramPointer, 4);
    }
    else if (service == (IsNew() ? 0x8FEFU : 0x801EU))
    {
        Expect(step == 0, "P RAM: malformed write");
        WriteRam(memory.p, m_port.pramPointer, 4, argument);
    }
    else
    {
        Expect(IsNew(), "debug port: unknown service");
        Expect(loaded == Register{0x8FE2, 0x8108, 0}, "flash: the SPI controller is not set up");
        if (flash.Serve(service, step, argument))
            m_port.reply = Reply::Flash;
    }
}

} // namespace sim
