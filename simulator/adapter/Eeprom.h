// The I2C EEPROM beside an old chip.
#pragma once

#include "simulator/adapter/Model.h"

#include <optional>

namespace sim
{

class Eeprom
{
public:
    Eeprom(Bytes& cells, const Clock& clock) : m_cells(cells), m_clock(clock) {}

    // False: the transfer was not acknowledged.
    [[nodiscard]] bool Write(ByteView message);
    [[nodiscard]] bool Read(ByteBuffer buffer);

    bool writeProtected = true;
    // How long it does not answer after a page write.
    std::uint32_t programmingMs = 10;

private:
    [[nodiscard]] bool IsBusy() const { return m_busyUntil && m_clock.IsBefore(*m_busyUntil); }

    Bytes& m_cells;
    const Clock& m_clock;
    std::size_t m_pointer = 0;
    std::optional<std::uint32_t> m_busyUntil;
};

} // namespace sim
