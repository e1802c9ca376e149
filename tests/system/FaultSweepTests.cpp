// Every kind of fault, at every driver request in turn, of every operation of both libraries.
#include "tests/system/Hosts.h"

#include <set>

namespace
{

using Store = std::function<void(sim::ChipMemory&, const Bytes&)>;

struct Outcome
{
    bool reported; // the library reported success
    bool achieved; // what was asked for has really happened
};

// Requests of an operation, counted from 1 or else back from -1, after whose failure it still reports success.
struct Unchecked
{
    std::set<int> requests;
    std::string why;
};

struct Operation
{
    std::string name;
    std::function<std::unique_ptr<Host>()> makeHost;
    // Runs before each attempt, with no fault yet.
    std::function<void(Host&)> prepare;
    // `allowed` starts as the chip's memory; the operation brings it up to date with whatever it may change.
    std::function<Outcome(Host&, sim::ChipMemory& allowed)> run;
    Unchecked unchecked = {};
};

std::unique_ptr<Host> PlugIn()
{
    return std::make_unique<PlugInHost>();
}

auto Com(int version, bool fastDetection = true)
{
    return [=]() -> std::unique_ptr<Host> { return std::make_unique<ComHost>(version, fastDetection); };
}

void Nothing(Host& /*host*/) {}

void RemoveFirmware(Host& host)
{
    host.Simulator().adapter.Unplug();
    host.Simulator().adapter.PlugIn();
}

void LetChipRun(Host& host)
{
    host.chip->running = true;
    host.chip->startAddress = 0;
}

void StopChip(Host& host)
{
    REQUIRE(host.Stop());
}

Outcome Open(Host& host, sim::ChipMemory& /*allowed*/)
{
    return {host.Open(), host.Simulator().adapter.RunsFirmware()};
}

Outcome Reconnect(Host& host, sim::ChipMemory& /*allowed*/)
{
    return {host.Reconnect(), host.Simulator().adapter.RunsFirmware()};
}

Outcome Stop(Host& host, sim::ChipMemory& /*allowed*/)
{
    return {host.Stop(), !host.chip->running};
}

Outcome Boot(Host& host, sim::ChipMemory& /*allowed*/)
{
    const int boots = host.chip->boots;
    return {host.Boot(), host.chip->boots == boots + 1 && host.chip->LineLevel(0) == 1};
}

Outcome Execute(Host& host, sim::ChipMemory& /*allowed*/)
{
    return {static_cast<ComHost&>(host).Execute(0x123), host.chip->startAddress == 0x123};
}

auto Detect(int version)
{
    return [=](Host& host, sim::ChipMemory& /*allowed*/) {
        const LONG detected = static_cast<ComHost&>(host).Detect();
        return Outcome{SUCCEEDED(detected), detected == version};
    };
}

// A block of several chunks or pages, with a ragged start and end.
struct Block
{
    Block(std::string name, int wordSize, Bytes sim::ChipMemory::*cells) : space(std::move(name))
    {
        if (cells == &sim::ChipMemory::peripherals)
            size = 6;
        if (cells == &sim::ChipMemory::adc) // one transfer from the start is all that it allows
        {
            address = 0;
            size = 128;
        }
        words = size / wordSize;
    }

    // New for each attempt, so that bytes left over from the one before cannot pass for the right ones.
    [[nodiscard]] Bytes Data(Host& host) const { return Noise(size, host.Simulator().driver.Requests()); }

    std::string space;
    int address = 0x233;
    int size = 400;
    int words = 0;
};

auto Read(const Block& block, const Store& store)
{
    return [=](Host& host, sim::ChipMemory& allowed) {
        const Bytes data = block.Data(host);
        store(host.chip->memory, data);
        store(allowed, data);
        const GuardedBuffer buffer(block.size);
        return Outcome{host.Read(block.space, block.address, block.words, block.size, buffer.Data()),
                       buffer.Content() == data};
    };
}

auto Write(const Block& block, const Store& store)
{
    return [=](Host& host, sim::ChipMemory& allowed) {
        const Bytes data = block.Data(host);
        const GuardedBuffer sent(data);
        const bool reported = host.Write(block.space, block.address, block.words, block.size, sent.Data());
        CHECK(sent.Content() == data);

        // A failed write may leave anything within its block.
        const sim::ChipMemory found = host.chip->memory;
        store(host.chip->memory, data);
        store(allowed, data);
        return Outcome{reported, found == host.chip->memory};
    };
}

std::vector<Operation> Operations()
{
    const Unchecked modesAfterOpen{{-2, -1}, "the open does not check its two mode requests, nor see an unplugging"};
    const Unchecked stopOfBootToRom{{2, 3, 4}, "BootToROM goes on after a failed stop"};

    std::vector<Operation> operations{
        {"plug-in: open", PlugIn, Nothing, Reconnect},
        {"plug-in: open with a download", PlugIn, RemoveFirmware, Reconnect},
        {"plug-in: stop", PlugIn, LetChipRun, Stop},
        {"plug-in: boot", PlugIn, Nothing, Boot},
        {"COM: open", Com(0x20000), Nothing, Open, modesAfterOpen},
        {"COM: open with a download", Com(0x20000), RemoveFirmware, Open, modesAfterOpen},
        {"COM: reset", Com(0x20000), [](Host& host) { REQUIRE(host.Open()); }, Reconnect, modesAfterOpen},
        {"COM: stop an old chip", Com(0x20000), LetChipRun, Stop, {{2}, stopOfBootToRom.why}},
        {"COM: stop a new chip", Com(0x30005), LetChipRun, Stop, stopOfBootToRom},
        {"COM: boot an old chip", Com(0x20000), Nothing, Boot},
        {"COM: boot a new chip", Com(0x30005), Nothing, Boot, {{1, 2, 3}, "the result of the general call is ignored"}},
        {"COM: execute", Com(0x30005), LetChipRun, Execute},
        {"COM: fast detection", Com(0x30005), Nothing, Detect(0x30005)},
        {"COM: slow detection", Com(0x30005, false), Nothing, Detect(0x30005)},
        {"COM: detection of version 1.5", Com(0x10005), Nothing, Detect(0x10005)},
        {"COM: detection of version 2.0", Com(0x20000, false), Nothing, Detect(0x20000)},
    };

    const auto addTransfers = [&](const std::string& prefix, auto makeHost, const Block& block, const Store& store) {
        operations.push_back({prefix + ": read " + block.space, makeHost, Nothing, Read(block, store)});
        operations.push_back({prefix + ": write " + block.space, makeHost, Nothing, Write(block, store)});
    };
    for (const PlugInSpace& space : kPlugInSpaces)
    {
        const Block block(space.name, static_cast<int>(space.wordSize), space.cells);
        const Store store = [=](sim::ChipMemory& memory, const Bytes& data) {
            space.Store(memory, block.address, data);
        };
        addTransfers("plug-in", PlugIn, block, store);
        if (space.name == "XRAMSpace")
            operations.push_back({"plug-in: write with the debug setup", PlugIn, StopChip, Write(block, store)});
    }
    for (const ComSpace& space : kComSpaces)
    {
        const Block block(space.name, space.wordSize, space.cells);
        const Store store = [=](sim::ChipMemory& memory, const Bytes& data) {
            Place(memory.*space.cells, block.address * space.wordSize, data);
        };
        addTransfers("COM, old chip", Com(0x20000), block, store);
        addTransfers("COM, new chip", Com(0x30005), block, store);
    }
    return operations;
}

// The registers through which the commands themselves drive the chip.
void ForgetCommandRegisters(sim::ChipMemory& memory)
{
    for (const int address : {0x00, 0x40, 0x50, 0x51, 0x101, 0x102, 0x104, 0x108, 0x140, 0x141, 0x142, 0x145, 0x146})
        memory.peripherals[2 * address] = memory.peripherals[2 * address + 1] = 0;
}

class Sweep
{
public:
    explicit Sweep(const Operation& operation) : m_operation(operation)
    {
        REQUIRE((m_host->Open() && m_host->Stop()));
        REQUIRE(Attempt().achieved); // also gets a pending debug setup out of the way
        REQUIRE(Attempt().achieved);
        m_requests = m_lastRequests;
        m_handles = CountHandles();
    }

    // The number of faults that struck.
    int Run()
    {
        std::set<int> wronglyReported;
        for (const Fault fault : {Fault::CallFails, Fault::BadStatus, Fault::ShortReply, Fault::Unplugged})
        {
            for (int request = 1; request <= m_requests; ++request)
            {
                INFO("fault ", static_cast<int>(fault), " at request ", request, " of ", m_requests);
                const Outcome outcome = Attempt(request, fault);
                if (outcome.reported && !outcome.achieved)
                    wronglyReported.insert(request);
                Recover(fault);
            }
        }

        std::set<int> expected;
        for (const int request : m_operation.unchecked.requests)
            expected.insert(request > 0 ? request : m_requests + 1 + request);
        CHECK_MESSAGE(Listed(wronglyReported) == Listed(expected), m_operation.unchecked.why);
        return m_simulator.driver.FaultsStruck();
    }

private:
    Outcome Attempt(int request = 0, Fault fault = Fault::None)
    {
        m_operation.prepare(*m_host);
        sim::ChipMemory allowed = m_host->chip->memory;
        const int requestsBefore = m_simulator.driver.Requests();

        m_simulator.driver.Inject(request, fault);
        const Outcome outcome = m_operation.run(*m_host, allowed);
        m_simulator.driver.ClearFaults();
        m_lastRequests = m_simulator.driver.Requests() - requestsBefore;

        ForgetCommandRegisters(allowed);
        ForgetCommandRegisters(m_host->chip->memory);
        REQUIRE(m_host->chip->memory == allowed);
        REQUIRE(m_host->otherChip->memory == m_otherEar);
        REQUIRE(m_simulator.violations == Texts{});
        REQUIRE(m_simulator.OpenHandles() <= 1);
        REQUIRE_FALSE(ThisThreadHoldsMutex());
        return outcome;
    }

    // Repeating the call is enough, unless the adapter was gone.
    void Recover(Fault fault)
    {
        m_simulator.adapter.PlugIn();
        m_simulator.clock.now += 5000; // a controller that was restarting is back
        if (fault == Fault::Unplugged)
            REQUIRE(m_host->Reconnect());
        const Outcome outcome = Attempt();
        REQUIRE((outcome.reported && outcome.achieved));
        REQUIRE(CountHandles() == m_handles);
    }

    static std::string Listed(const std::set<int>& requests)
    {
        std::string text;
        for (const int request : requests)
            text += std::to_string(request) + ' ';
        return text;
    }

    const Operation& m_operation;
    std::unique_ptr<Host> m_host = m_operation.makeHost();
    sim::Simulator& m_simulator = m_host->Simulator();
    const sim::ChipMemory m_otherEar = m_host->otherChip->memory;
    int m_requests = 0;
    int m_lastRequests = 0;
    int m_handles = 0;
};

} // namespace

TEST_CASE("no fault is reported as success, spoils other bytes, leaks, or keeps the host from working again")
{
    int faults = 0;
    const std::vector<Operation> operations = Operations();
    for (const Operation& operation : operations)
    {
        CAPTURE(operation.name);
        const int struck = Sweep(operation).Run();
        CHECK(struck > 0);
        faults += struck;
    }
    MESSAGE(faults, " faults struck in ", operations.size(), " operations");
}
