// The adapter's kernel driver: its twelve control codes, and the faults that can be injected into them.
#pragma once

#include "simulator/adapter/Adapter.h"

#include <map>

namespace sim
{

enum class Fault
{
    None,
    CallFails,  // the request never reaches the adapter, and the call fails
    BadStatus,  // a vendor request is not carried out, and its reply says so
    ShortReply, // the request is carried out, but the last byte that it moves is lost
    Unplugged,  // this request and all later ones fail, and the adapter loses its firmware
};

struct DriverRequest
{
    std::uint32_t code;
    ByteView input;
    ByteBuffer output;
};

class Driver
{
public:
    Driver(Adapter& adapter, Clock& clock, Transcript& usb) : m_adapter(adapter), m_clock(clock), m_usb(usb) {}

    // A request through a handle that was opened during `attachment`: the byte count, or nothing when the call fails.
    // Every request takes one millisecond.
    [[nodiscard]] std::optional<std::size_t> Control(int attachment, const DriverRequest& request);

    // The fault strikes the n-th request from now, counted from 1.
    void Inject(int n, Fault fault) { m_faults[m_requests + n] = fault; }
    void ClearFaults() { m_faults.clear(); }
    [[nodiscard]] int Requests() const { return m_requests; }
    // A fault passes without effect on a request that has no status, or moves no byte, for it to spoil.
    [[nodiscard]] int FaultsStruck() const { return m_faultsStruck; }

    // Sees every request before it is served, and may inject a fault of its own into it.
    std::function<Fault(const DriverRequest&)> observer;
    // Decides the layout of the interface record.
    bool is64Bit = true;

private:
    [[nodiscard]] std::optional<std::size_t> Serve(const DriverRequest& request, bool loseLastByte);
    [[nodiscard]] std::size_t DescribeInterface(ByteBuffer record) const;

    Adapter& m_adapter;
    Clock& m_clock;
    Transcript& m_usb;
    std::map<int, Fault> m_faults;
    int m_requests = 0;
    int m_faultsStruck = 0;
    std::array<std::uint8_t, 1> m_byteSetting{};
    std::array<std::uint8_t, 4> m_wordSetting{};
};

} // namespace sim
