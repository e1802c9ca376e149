// The SPI flash behind a new chip, with the chip's services that drive it.
#pragma once

#include "simulator/adapter/Model.h"

#include <optional>

namespace sim
{

class Flash
{
public:
    Flash(Bytes& cells, std::size_t pageSize) : m_cells(cells), m_buffer(pageSize) {}

    // The step-th message since the service was selected. True when there is now a reply to read.
    [[nodiscard]] bool Serve(unsigned service, int step, ByteView argument);
    void ReadReply(ByteBuffer buffer);

    // One look at the SPI controller's status register.
    [[nodiscard]] bool PollReady();

    // Writing takes both the enable register and the enable command.
    bool enabledByRegister = false;
    bool enabledByCommand = false;

    // How many looks still find the controller busy; how many do after a page was programmed; and how many status
    // reads find a page still on its way after it was selected.
    int busyPolls = 0;
    int busyPollsAfterProgramming = 0;
    int busyPollsAfterSelection = 0;

private:
    void TakePageAddress(int step, ByteView argument);
    [[nodiscard]] bool StartRead(int step, ByteView argument);
    void Program(ByteView argument);

    Bytes& m_cells;
    Bytes m_buffer;
    std::size_t m_page = 0;
    bool m_pageSelected = false;
    bool m_bufferFilled = false;
    int m_selectionPolls = 0;
    std::optional<std::size_t> m_readOffset; // nothing: the reply is the status
};

} // namespace sim
