// The adapter's lifetime, and the chip commands that move no block of memory.
#include "Communication/device/ChipAccess.h"

#include "Communication/device/DebugPrint.h"
#include "Communication/device/Variant.h"

#include <sys/timeb.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <span>
#include <tuple>

using namespace chip;

namespace
{

constexpr int kShortestBootWaitMs = 50;
constexpr DWORD kNewChipBootMs = 500;
constexpr DWORD kStartupPauseMs = 2000;

[[nodiscard]] bool DriveLines(const ChannelLink& link, std::span<const LineStep> steps) noexcept
{
    for (const LineStep& step : steps)
    {
        if (!link.SetControlLines(step.first, step.second))
            return false;
        if (step.pauseMs > 0)
            Sleep(step.pauseMs);
    }
    return true;
}

[[nodiscard]] bool WaitForBootLine(const ChannelLink& link, DWORD lowTime, DWORD totalTime) noexcept
{
    DWORD start = GetTickCount();
    DWORD lowStart = start;
    DWORD highTime = 0;
    DWORD elapsed = 0;
    std::uint32_t level = 0;

    while (elapsed < totalTime && link.GetLineLevel(kBootLine, level))
    {
        const DWORD now = GetTickCount();
        // A tick counter that has wrapped restarts both measures.
        start = std::min(start, now);
        lowStart = level == 0 ? now : std::min(lowStart, now);
        highTime = now - lowStart;
        elapsed = now - start;
        if (highTime >= lowTime)
            return true;
    }

    if constexpr (kVariant == Variant::PlugIn)
        DebugPrint("------> Level = %d Low time = %d (%d)Total time = %d (%d)\r\n", level, highTime, lowTime, elapsed,
                   totalTime);
    return false;
}

constexpr bool FitsRegister(int count)
{
    return count == 1 || count == 2;
}

} // namespace

bool ChipAccess::CreateAdapter() noexcept
{
    if (!m_adapter)
        m_adapter.reset(new (std::nothrow) UsbAdapter);
    return m_adapter != nullptr;
}

bool ChipAccess::OpenAdapter() noexcept
{
    if (!CreateAdapter() || !m_adapter->Open())
        return false;

    const bool switched = m_adapter->SetSwitch(0);
    if constexpr (kVariant == Variant::ComServer)
    {
        if (!switched)
        {
            m_adapter->Close(); // left open, it would refuse every later attempt
            return false;
        }
        // Not worth failing the open for: a stop and the debug setup both set the mode again.
        std::ignore = Link(kRightChannel).SetMode(kBaseMode);
        std::ignore = Link(kLeftChannel).SetMode(kBaseMode);
    }
    return switched;
}

bool ChipAccess::CloseAdapter() noexcept
{
    const bool closed = m_adapter && m_adapter->Close();
    if constexpr (kVariant == Variant::ComServer)
        m_adapter.reset();
    return closed;
}

bool ChipAccess::ProbeLink() noexcept
{
    return m_adapter && m_adapter->GetIdentity(nullptr, 0);
}

bool ChipAccess::ProbeAdapter() noexcept
{
    return m_adapter && m_adapter->SetSwitch(0);
}

void ChipAccess::Trace(const char* text) noexcept
{
    if (m_adapter)
        m_adapter->LogWrite(text);
}

void ChipAccess::TraceInPlugIn(const char* text) noexcept
{
    if constexpr (kVariant == Variant::PlugIn)
        Trace(text);
}

void ChipAccess::TraceWithTime(const char* text) noexcept
{
    if (!IsLogging())
        return;

    char timeOfDay[sizeof "hh:mm:ss"];
    _strtime(timeOfDay);
    _timeb now{};
    _ftime(&now);
    Trace(FormatText<1024>("%s:%u %s", timeOfDay, unsigned{now.millitm}, text).data());
}

bool ChipAccess::WriteInstruction(Channel channel, int op, int b1, int b2) noexcept
{
    return Port(channel).Send({{ByteOf(op, 0), ByteOf(b1, 0), ByteOf(b2, 0)}});
}

bool ChipAccess::KillTravine(Channel channel, ChipVersion version) noexcept
{
    Trace("\tKillTravine");
    if (!Accepts(version))
        return false;

    const ChannelLink link = Link(channel);
    std::ignore = link.SetMode(kBaseMode); // the stop is worth trying in any mode, and reports for itself
    return IsOldChip(version) ? DriveLines(link, kStopOldChip) : link.Write(kControlDevice, {kStopCommand});
}

bool ChipAccess::ExecuteFromAddress(Channel channel, ChipVersion version, int address) noexcept
{
    Trace("\tExecuteFromAddress");
    const bool started = Accepts(version) && Port(channel).Send({SetAddress(address), kRun});
    if constexpr (kVariant == Variant::ComServer)
        Sleep(kStartupPauseMs);
    return started;
}

bool ChipAccess::BootFromEEPROM(Channel channel, ChipVersion version) noexcept
{
    Trace("\tBootFromEEPROM");
    if (!Accepts(version))
        return false;

    if (IsNewChip(version))
    {
        // An I2C device need not acknowledge the general call, so its result says nothing about the boot.
        std::ignore = Link(channel).Write(kGeneralCall, {kGeneralCallReset});
        if constexpr (kVariant == Variant::ComServer)
            Sleep(kStartupPauseMs);
        return true;
    }

    bool prepared = KillTravine(channel, version);
    if constexpr (kVariant == Variant::PlugIn)
        prepared = prepared && WriteRegister(channel, version, kPrepareBoot);
    else
        prepared = prepared && SetupForDebug(channel, version);
    return prepared && ExecuteFromAddress(channel, version, kBootAddress);
}

bool ChipAccess::WaitForBootCompleted(Channel channel, ChipVersion version, int lowTime, int totalTime) noexcept
{
    Trace("\tWaitForBootCompleted");
    if (IsOldChip(version))
    {
        lowTime = std::max(lowTime, kShortestBootWaitMs);
        if constexpr (kVariant == Variant::ComServer)
            totalTime = totalTime < lowTime ? kShortestBootWaitMs : totalTime;
        return WaitForBootLine(Link(channel), lowTime, std::max(totalTime, kShortestBootWaitMs));
    }

    if (!Accepts(version))
        return false;
    Sleep(kNewChipBootMs);
    return true;
}

bool ChipAccess::SetupForDebug(Channel channel, ChipVersion version) noexcept
{
    Trace("\tSetupForDebug");
    if (!Accepts(version))
        return false;

    const DebugPort port = Port(channel);
    bool done =
        Link(channel).SetMode(kBaseMode) &&
        std::ranges::all_of(kDebugSetup, [&](const RegisterLoad& load) { return port.Load(load); }) &&
        (IsOldChip(version) ? port.Load(kOldChipDebugSetup) : WriteRegister(channel, version, kNewChipDebugSetup));
    if constexpr (kVariant == Variant::PlugIn)
        done = done && WriteRegister(channel, version, kClearPingRegister);

    // Asked for after a failed step too, so that a new chip's channel is not left in the base mode.
    const bool modeSet = IsOldChip(version) || Link(channel).SetMode(kNewChipMode);
    return done && modeSet;
}

bool ChipAccess::Ping(Channel channel) noexcept
{
    Trace("\tPing");
    const auto probe = [&] {
        Byte scratch[2]{};
        return ReadPerifSpace(channel, kChipVersion1, kPingRegister, sizeof scratch, scratch);
    };
    if constexpr (kVariant == Variant::PlugIn)
        return probe();

    if (!m_adapter)
        return false;

    // The question is whether the chip answers, so the mode changes around the probe do not count.
    const Byte savedMode = m_adapter->GetChannelMode(channel);
    std::ignore = Link(channel).SetMode(kBaseMode);
    const bool answered = probe();
    std::ignore = Link(channel).SetMode(savedMode);
    return answered;
}

bool ChipAccess::DoSetupi11testOnChannel(Channel /*channel*/, ChipVersion /*version*/) noexcept
{
    Trace("\tDoSetupi11testOnChannel");
    return false;
}

bool ChipAccess::DoResetEEPROMOnChannel(Channel channel, ChipVersion version) noexcept
{
    Trace("\tDoResetEEPROMOnChannel");
    return !IsNewChip(version) && DriveLines(Link(channel), kResetEeprom);
}

bool ChipAccess::ReadPerifSpace(Channel channel, ChipVersion version, int address, int count, Byte* buffer) noexcept
{
    Trace("\tReadPerifSpace");
    const DebugPort port = Port(channel);
    return Accepts(version) && FitsRegister(count) && port.Load(ReadSource(address)) && port.Load(kReadTarget) &&
           port.Send({kFetchRegister, kOfferRegister}) && port.Read(buffer, count);
}

bool ChipAccess::WritePerifSpace(Channel channel, ChipVersion version, int address, int count,
                                 const Byte* data) noexcept
{
    Trace("\tWritePerifSpace");
    const DebugPort port = Port(channel);
    return Accepts(version) && FitsRegister(count) && port.Load(kWriteSource) && port.Load(WriteTarget(address)) &&
           port.Write(kOpPeripheralFirst, data, count) && port.Send({kStoreRegister});
}

bool ChipAccess::WriteRegister(Channel channel, ChipVersion version, const RegisterWrite& write) noexcept
{
    return WritePerifSpace(channel, version, write.address, sizeof write.bytes, write.bytes.data());
}
