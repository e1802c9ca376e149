// The chip's debug port: instructions, register loads and data transfers.
#pragma once

#include "Communication/device/ChannelLink.h"
#include "Communication/device/ChipProtocol.h"

#include <initializer_list>
#include <span>

// Every sequence stops at its first failed step.
class DebugPort
{
public:
    explicit DebugPort(ChannelLink link) noexcept : m_link(link) {}

    [[nodiscard]] bool Send(std::span<const chip::Instruction> instructions) const noexcept;
    [[nodiscard]] bool Send(std::initializer_list<chip::Instruction> instructions) const noexcept
    {
        return Send(std::span(instructions));
    }
    [[nodiscard]] bool Load(const chip::RegisterLoad& load) const noexcept;
    [[nodiscard]] bool Write(chip::Opcode op, const Byte* data = nullptr, int count = 0) const noexcept;
    [[nodiscard]] bool Read(Byte* buffer, int count) const noexcept;

private:
    ChannelLink m_link;
};
