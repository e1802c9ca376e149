#include "Communication/device/DebugPort.h"

#include <algorithm>

using namespace chip;

bool DebugPort::Send(std::span<const Instruction> instructions) const noexcept
{
    return std::ranges::all_of(instructions, [this](const Instruction& instruction) {
        return m_link.Write(kDebugPort, {instruction.op, instruction.b1, instruction.b2});
    });
}

bool DebugPort::Load(const RegisterLoad& load) const noexcept
{
    return Send({
        {kOpSetAddress, load.target, 0x00},
        {kOpSetValue, load.a, load.b},
        {kOpKeepValue, 0x00, 0x00},
        {kOpSetValue, load.c, load.d},
        {kOpLoadRegister, load.x, 0x00},
    });
}

bool DebugPort::Write(Opcode op, const Byte* data, int count) const noexcept
{
    return m_link.Write(kDebugPort, {op}, data, count);
}

bool DebugPort::Read(Byte* buffer, int count) const noexcept
{
    return m_link.Read(kDebugPort, buffer, count);
}
