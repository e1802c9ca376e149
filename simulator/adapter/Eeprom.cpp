#include "simulator/adapter/Eeprom.h"

namespace sim
{

bool Eeprom::Write(ByteView message)
{
    constexpr std::size_t kPageSize = 64;

    if (IsBusy())
        return false;

    Expect(message.size() >= 2, "EEPROM: no address");
    m_pointer = message[0] << 8U | message[1];
    Expect(m_pointer < m_cells.size(), "EEPROM: address beyond its size");
    if (message.size() == 2)
        return true;

    Expect(!writeProtected, "EEPROM: written while protected");
    const std::size_t page = m_pointer - m_pointer % kPageSize;
    for (const std::uint8_t byte : message.subspan(2))
    {
        m_cells[m_pointer] = byte;
        m_pointer = page + (m_pointer + 1) % kPageSize;
    }
    m_busyUntil = m_clock.now + programmingMs;
    return true;
}

bool Eeprom::Read(ByteBuffer buffer)
{
    if (IsBusy())
        return false;

    for (std::uint8_t& byte : buffer)
    {
        byte = m_cells[m_pointer];
        m_pointer = (m_pointer + 1) % m_cells.size();
    }
    return true;
}

} // namespace sim
