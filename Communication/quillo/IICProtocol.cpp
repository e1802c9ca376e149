#include "Communication/quillo/IICProtocol.h"

#include "Communication/device/AdapterMutex.h"
#include "Communication/quillo/CCommChannelInterface.h"
#include "Communication/quillo/CommSettings.h"
#include "Communication/quillo/MemorySpace.h"

#include <cstring>
#include <new>
#include <tuple>

namespace
{

// The plug-in addresses every chip as this version.
constexpr ChipVersion kChipVersion = kChipVersion1;

struct CommandTarget
{
    ChipAccess& chip;
    Channel channel;
    int lowTime;
    int totalTime;
};

template <auto Command>
bool Run(const CommandTarget& target)
{
    return (target.chip.*Command)(target.channel, kChipVersion);
}

bool WaitForBoot(const CommandTarget& target)
{
    return target.chip.WaitForBootCompleted(target.channel, kChipVersion, target.lowTime, target.totalTime);
}

struct CommandStep
{
    bool (*run)(const CommandTarget&) = nullptr;
    const char* failure = nullptr;
};

struct Command
{
    const char* name;
    CommandStep steps[2];
    bool undoesDebugSetup = false; // also when it fails: the chip may have stopped by then
};

// In the order of the SpecialCommand codes.
constexpr Command kCommands[] = {
    {"KillTravineDevice", {{Run<&ChipAccess::KillTravine>, "KillTravine failed."}}, true},
    {"BootDevice",
     {{Run<&ChipAccess::BootFromEEPROM>, "Boot from EEPROM failed."},
      {WaitForBoot, "Wait after Boot from EEPROM failed."}},
     true},
    {"WaitForIICQuiet", {{WaitForBoot, "Wait For IIC QuietOnChannel failed."}}},
    {"Setup11testOnChannel",
     {{Run<&ChipAccess::DoSetupi11testOnChannel>, "Special command Setupi11testOnChannel failed."}}},
    {"ResetEEPROMOnChannel",
     {{Run<&ChipAccess::DoResetEEPROMOnChannel>, "Special command ResetEEPROMOnChannel failed."}}},
};

// The codes after the table, up to this one, are accepted and do nothing.
constexpr unsigned long kLastAcceptedCommand = 6;

// Wraps round rather than overflows.
constexpr int Doubled(std::int32_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(value) * 2);
}

} // namespace

IICProtocol::IICProtocol()
    : HICommProtocol(kID), m_chipAccess(new (std::nothrow) ChipAccess), m_mutex(OpenAdapterMutex())
{
    const MutexGuard guard(m_mutex.get());
    if (guard.IsLocked() && m_chipAccess)
        std::ignore = m_chipAccess->OpenAdapter(); // the host learns of a failure from CheckCommLink
}

void IICProtocol::Destroy()
{
    delete this;
}

template <class Work>
auto IICProtocol::Locked(const char* lockFailure, Work work)
{
    const MutexGuard guard(m_mutex.get());
    if (!guard.IsLocked())
        ThrowProtocolError(ProtocolOperation::Access, lockFailure);
    return work();
}

template <class Work>
void IICProtocol::Transfer(const char* name, const char* lockFailure, const std::string& space, unsigned long address,
                           Work work)
{
    TraceTimed(name);
    RequireChipAccess(ProtocolOperation::DebugSetup);
    Locked(lockFailure, [&] {
        const Channel channel = RequireChannel(ProtocolOperation::Access);
        if (m_debugSetupPending)
            SetupForDebug(channel);

        const MemorySpace* found = MemorySpace::Find(space);
        if (!found)
            ThrowProtocolError(ProtocolOperation::Access, "Undefined space used.");
        work(*found, MemoryBlock{*m_chipAccess, channel, kChipVersion, static_cast<int>(address)});
    });
}

void IICProtocol::Read(const std::string& space, unsigned long address, unsigned int count, unsigned char* buffer,
                       unsigned int bufferSize)
{
    Transfer("Read", "Read failed to lock quillo for communication.", space, address,
             [&](const MemorySpace& found, MemoryBlock block) {
                 block.bufferSize = bufferSize;
                 found.Read(block, count, buffer);
             });
}

void IICProtocol::Write(const std::string& space, unsigned long address, unsigned int count, unsigned char* data)
{
    Transfer("Write", "Write failed to lock quillo for communication.", space, address,
             [&](const MemorySpace& found, const MemoryBlock& block) { found.Write(block, count, data); });
}

void IICProtocol::SendSpecialCommand(unsigned long command)
{
    constexpr auto kOperation = ProtocolOperation::SpecialCommand;
    RequireChipAccess(kOperation);
    Locked("Send Special command failed to lock quillo for communication.", [&] {
        if (command > kLastAcceptedCommand)
            ThrowProtocolError(kOperation, "Special command not supported by protocol.");
        if (command >= std::size(kCommands))
            return;

        const CommandTarget target{*m_chipAccess, RequireChannel(kOperation), m_lowTime, m_totalTime};
        TraceTimed(kCommands[command].name);
        if (kCommands[command].undoesDebugSetup)
            m_debugSetupPending = true;
        for (const CommandStep& step : kCommands[command].steps)
        {
            if (step.run && !step.run(target))
                ThrowProtocolError(kOperation, step.failure);
        }
    });
}

void IICProtocol::SetSettings(CCommSettingsInterface* settings)
{
    if (!settings)
        ThrowProtocolError(ProtocolOperation::Access, "SetSettings received no settings.");

    Locked("SetSettings failed to lock quillo for communication.", [&] {
        const auto& values = static_cast<const CommSettings&>(*settings);
        const Channel channel = _stricmp(values.m_channel.c_str(), "LEFT") == 0 ? kLeftChannel : kRightChannel;
        if (channel != m_channel)
            m_debugSetupPending = true; // the other ear has a chip of its own
        m_channel = channel;
        m_totalTime = Doubled(values.Timeout);
        m_lowTime = Doubled(values.Duration);
        TraceTimed(FormatText<1024>("SetSettings (Timeout = %d, Duration = %d)", m_totalTime, m_lowTime).data());
    });
}

unsigned short IICProtocol::CheckCommLink()
{
    if (!m_chipAccess)
        return LinkStatus::NotAvailable;

    return Locked("CheckCommLink failed to lock quillo for communication.",
                  [&] { return m_chipAccess->ProbeLink() ? LinkStatus::Usable : LinkStatus::ProbeFailed; });
}

void IICProtocol::RequireChipAccess(ProtocolOperation operation) const
{
    if (!m_chipAccess)
        ThrowProtocolError(operation, "CommLink not available.");
}

Channel IICProtocol::RequireChannel(ProtocolOperation operation) const
{
    if (!m_channel)
        ThrowProtocolError(operation, "Channel settings have not been set.");
    return *m_channel;
}

void IICProtocol::SetupForDebug(Channel channel)
{
    TraceTimed("SetupForDebug");
    if (!m_chipAccess->SetupForDebug(channel, kChipVersion))
        ThrowProtocolError(ProtocolOperation::DebugSetup, "Setup for debug failed.");
    m_debugSetupPending = false;
}

void IICProtocol::TraceTimed(const char* text)
{
    if (m_chipAccess)
        m_chipAccess->TraceWithTime(text);
}
