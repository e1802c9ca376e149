#include "Communication/quillo/CommChannel.h"

#include "Communication/quillo/MemorySpace.h"
#include "Communication/support/Exceptions.h"

#include <utility>

struct CommChannel::Refusal
{
    ErrorOperation operation;
    const char* message;
};

namespace
{

constexpr ErrorReason kNoProtocol = 22;

// A count that no buffer can hold says nothing about the host's buffer, so none of it is read.
unsigned DumpLength(const char* space, unsigned int count)
{
    const MemorySpace* known = MemorySpace::Find(space);
    return MemorySpace::ByteCount(count, known ? known->wordSize : 2).value_or(0);
}

} // namespace

CommChannel::CommChannel(CommDevice* device, std::string name, ProtocolPtr protocol)
    : m_name(std::move(name)), m_device(device), m_protocol(std::move(protocol))
{
}

// `results` are the arguments of the exit record after a normal return.
template <class Call, class... Results>
void CommChannel::Forward(const CallRecord& record, const Refusal& refusal, Call call, const Results&... results)
{
    if (!m_protocol)
    {
        record.Exit(false);
        throw CCommChannelException(refusal.message, ImportanceLevel::Warning, refusal.operation, kNoProtocol);
    }
    record.Guard(call);
    record.Exit(true, results...);
}

void CommChannel::Read(const char* space, unsigned long address, unsigned int count, unsigned char* buffer,
                       unsigned int bufferSize)
{
    const CallRecord::Dump dump{buffer, bufferSize};
    const auto read = [&] { m_protocol->Read(space, address, count, buffer, bufferSize); };
    Forward({m_log, "CommChannel::Read::", this, space, address, count, dump, bufferSize},
            {1, "No protocol available - Read ignored"}, read, dump);
}

void CommChannel::Write(const char* space, unsigned long address, unsigned int count, unsigned char* data)
{
    const CallRecord::Dump dump{data, DumpLength(space, count)};
    Forward({m_log, "CommChannel::Write::", this, space, address, count, dump},
            {2, "No protocol available - Write ignored"}, [&] { m_protocol->Write(space, address, count, data); });
}

void CommChannel::SendSpecialCommand(unsigned long command)
{
    Forward({m_log, "CommChannel::SendSpecialCommand::", this, command},
            {3, "No protocol available - SendSpecialCommand ignored"},
            [&] { m_protocol->SendSpecialCommand(command); });
}

void CommChannel::SetSettings(CCommSettingsInterface* settings)
{
    Forward({m_log, "CommChannel::SetSettings::", this, settings}, {4, "No protocol available - SetSettings ignored"},
            [&] { m_protocol->SetSettings(settings); });
}

HICommProtocol* CommChannel::GetProtocol()
{
    CallRecord(m_log, "CommChannel::GetProtocol::", this).Exit(true);
    return m_protocol.get();
}

unsigned short CommChannel::CheckCommLink()
{
    const CallRecord record(m_log, "CommChannel::CheckCommLink::", this);
    unsigned short status = LinkStatus::NotAvailable;
    if (m_protocol)
        status = m_protocol->CheckCommLink();
    record.Exit(true);
    return status;
}

void CommChannel::Release()
{
    const CallRecord entryOnly(m_log, "CommChannel::Release::OBSOLETE_FUNCTION", this);
}

void CommChannel::AddReference()
{
    const CallRecord entryOnly(m_log, "CommChannel::AddReference::OBSOLETE_FUNCTION", this);
}
