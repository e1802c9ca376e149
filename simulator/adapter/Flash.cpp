#include "simulator/adapter/Flash.h"

#include <algorithm>

namespace sim
{
namespace
{

unsigned Word(ByteView argument)
{
    Expect(argument.size() == 2, "flash: the argument is not one word");
    return WordAt(argument, 0);
}

} // namespace

bool Flash::Serve(unsigned service, int step, ByteView argument)
{
    switch (service)
    {
    case 0x8FA0: // selects a page, and then goes on like 0x8FAC
        if (step >= 2)
            return StartRead(step - 2, argument);
        TakePageAddress(step, argument);
        m_pageSelected = step == 1;
        m_selectionPolls = busyPollsAfterSelection;
        return false;

    case 0x8FAC:
        return StartRead(step, argument);

    case 0x8FC8:
        Expect(step == 0 && argument.empty(), "flash: the status service takes no argument");
        m_readOffset.reset();
        return true;

    case 0x8FB3:
        if (step < 2)
        {
            TakePageAddress(step, argument);
            return false;
        }
        Expect(step == 2 && argument.size() == m_buffer.size(), "flash: not exactly one page of data");
        std::ranges::copy(argument, m_buffer.begin());
        m_bufferFilled = true;
        return false;

    case 0x8FC2:
        Program(argument);
        return false;

    case 0x8FDA:
        Expect(Word(argument) == 0x0000 || Word(argument) == 0x008C, "flash: unknown protection setting");
        enabledByCommand = Word(argument) == 0x0000;
        return false;

    default:
        throw Violation("flash: unknown service");
    }
}

void Flash::TakePageAddress(int step, ByteView argument)
{
    Expect(busyPolls == 0, "flash: addressed while busy");
    m_pageSelected = false;
    m_bufferFilled = false;
    if (step == 0)
    {
        Expect((Word(argument) & 0xFF) == 0, "flash: malformed page address");
        m_page = std::size_t{argument[1]} << 16;
        return;
    }
    m_page |= Word(argument);
    Expect(m_page % m_buffer.size() == 0 && m_page < m_cells.size(), "flash: no such page");
}

bool Flash::StartRead(int step, ByteView argument)
{
    Expect(m_pageSelected && m_selectionPolls == 0, "flash: read without a page at hand");
    if (step == 0)
    {
        m_readOffset = 2 * std::size_t{Word(argument)};
        return false;
    }
    Expect(step == 1 && argument.empty(), "flash: too many arguments for a read");
    return true;
}

void Flash::Program(ByteView argument)
{
    Expect(Word(argument) == 0x4000 && m_bufferFilled, "flash: programming without a filled page");
    Expect(enabledByRegister && enabledByCommand, "flash: programmed while protected");
    std::ranges::copy(m_buffer, &m_cells[m_page]);
    m_bufferFilled = false;
    busyPolls = busyPollsAfterProgramming;
}

void Flash::ReadReply(ByteBuffer buffer)
{
    Expect(buffer.size() >= 2, "flash: reply too short");
    buffer[0] = buffer[1] = 0xEE; // these two carry nothing
    const ByteBuffer data = buffer.subspan(2);

    if (m_readOffset)
    {
        Expect(*m_readOffset + data.size() <= m_buffer.size(), "flash: read beyond the page");
        Expect(data.size() % 2 == 0, "flash: read of half a word");
        std::copy_n(&m_cells[m_page + *m_readOffset], data.size(), data.begin());
        return;
    }

    Expect(data.size() == 2, "flash: the status is one word");
    data[0] = m_selectionPolls == 0 ? 0x01 : 0x00;
    data[1] = 0x00;
    m_selectionPolls = std::max(m_selectionPolls - 1, 0);
}

bool Flash::PollReady()
{
    if (busyPolls == 0)
        return true;
    --busyPolls;
    return false;
}

} // namespace sim
