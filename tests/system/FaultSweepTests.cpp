// Every kind of fault, at every driver request in turn, of opening, stopping, booting, detection and all transfers.
#include "tests/system/Hosts.h"

#include <map>
#include <set>

namespace
{

using Store = std::function<void(sim::ChipMemory&, const Bytes&)>;

struct Outcome
{
    bool reported; // the library reported success
    bool achieved; // what was asked for has really happened
    // What else success means, for the sweep to look into once the fault is gone.
    bool promisesFirmware = false; // the controller runs the whole image
    bool promisesAccess = false;   // the memories can be reached
};

// For each kind of fault, the requests that it strikes: counted from 1, or else back from -1.
using Requests = std::map<Fault, std::set<int>>;

// The faults after which an operation, by design, reports a success that it has not achieved.
struct Unchecked
{
    std::string why;
    Requests requests;
};

struct Operation
{
    std::string name;
    std::function<std::unique_ptr<Host>()> makeHost;
    // Runs before the fault is injected, but not before the call is repeated.
    std::function<void(Host&)> prepare;
    // `allowed` starts as the chip's memory; the operation brings it up to date with the block that it may change.
    std::function<Outcome(Host&, sim::ChipMemory& allowed)> run;
    // The peripheral registers through which the operation drives the chip, and which it may leave changed.
    std::vector<int> registers = {};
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

void Close(Host& host)
{
    host.Close();
}

void RemoveFirmware(Host& host)
{
    host.Close();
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
    return {.reported = host.Open(), .achieved = host.Simulator().OpenHandles() == 1, .promisesFirmware = true};
}

Outcome Reconnect(Host& host, sim::ChipMemory& /*allowed*/)
{
    return {.reported = host.Reconnect(), .achieved = host.Simulator().OpenHandles() == 1, .promisesFirmware = true};
}

bool MemoriesAreReachable(Host& host)
{
    Bytes ram(2);
    Bytes storage(2);
    return host.Read(host.ramSpace, 0, 1, 2, ram.data()) && ram == Slice(host.chip->memory.x, 0, 2) &&
           host.Read(host.storageSpace, 0, 2, 2, storage.data()) && storage == Slice(host.chip->memory.storage, 0, 2);
}

Outcome Stop(Host& host, sim::ChipMemory& /*allowed*/)
{
    return {.reported = host.Stop(), .achieved = !host.chip->running, .promisesAccess = true};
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
    using enum Fault;
    const Unchecked modes{"the two mode requests that end an open are not checked", {{Unplugged, {-2, -1}}}};
    const Unchecked oldChipStop{"BootToROM goes on after a failed stop", {{CallFails, {2}}, {BadStatus, {2}}}};
    const Unchecked newChipStop{oldChipStop.why, {{CallFails, {2, 3, 4}}, {BadStatus, {2, 4}}, {ShortReply, {2, 3}}}};
    const Unchecked generalCall{
        "the result of the general call is ignored",
        {{CallFails, {1, 2, 3}}, {BadStatus, {1, 3}}, {ShortReply, {1, 2}}, {Unplugged, {1, 2, 3}}}};
    const std::vector<int> spiController{0x101, 0x102, 0x104, 0x108, 0x140, 0x141, 0x142, 0x145, 0x146};

    std::vector<Operation> operations{
        {"plug-in: open", PlugIn, Close, Reconnect},
        {"plug-in: open with a download", PlugIn, RemoveFirmware, Reconnect},
        {"plug-in: stop", PlugIn, LetChipRun, Stop},
        {"plug-in: boot", PlugIn, Nothing, Boot, {0x00}},
        {"COM: open", Com(0x20000), Close, Open, {}, modes},
        {"COM: open with a download", Com(0x20000), RemoveFirmware, Open, {}, modes},
        {"COM: reset", Com(0x20000), Nothing, Reconnect, {}, modes},
        {"COM: stop an old chip", Com(0x20000), LetChipRun, Stop, {}, oldChipStop},
        {"COM: stop a new chip", Com(0x30005), LetChipRun, Stop, {}, newChipStop},
        {"COM: boot an old chip", Com(0x20000), Nothing, Boot},
        {"COM: boot a new chip", Com(0x30005), Nothing, Boot, {}, generalCall},
        {"COM: execute", Com(0x30005), LetChipRun, Execute},
        {"COM: fast detection", Com(0x30005), Nothing, Detect(0x30005)},
        {"COM: slow detection", Com(0x30005, false), Nothing, Detect(0x30005), spiController},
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
        if (space.name == "EEPROM")
            operations.back().registers = {0x40}; // the flash's write enable
    }
    return operations;
}

class Sweep
{
public:
    explicit Sweep(const Operation& operation) : m_operation(operation)
    {
        RemoveFirmware(*m_host);
        REQUIRE((m_host->Open() && m_host->Stop() && MemoriesAreReachable(*m_host)));
        m_firmware.assign(m_simulator.adapter.ControllerRam().begin(), m_simulator.adapter.ControllerRam().end());

        m_operation.prepare(*m_host);
        REQUIRE(Attempt().achieved);
        m_requests = m_lastRequests;
        m_handles = CountHandles();
    }

    // The number of times that the fault struck.
    int Run(Fault fault)
    {
        const int struckBefore = m_simulator.driver.FaultsStruck();
        std::set<int> wronglyReported;
        for (int request = 1; request <= m_requests; ++request)
        {
            INFO("at request ", request, " of ", m_requests);
            m_operation.prepare(*m_host);
            m_simulator.driver.Inject(request, fault);
            const Outcome outcome = Attempt();
            if (outcome.reported && !outcome.achieved)
                wronglyReported.insert(request);
            Recover(fault);
        }

        Requests unchecked = m_operation.unchecked.requests;
        std::set<int> expected;
        for (const int request : unchecked[fault])
            expected.insert(request > 0 ? request : m_requests + 1 + request);
        CHECK_MESSAGE(Listed(wronglyReported) == Listed(expected), m_operation.unchecked.why);
        return m_simulator.driver.FaultsStruck() - struckBefore;
    }

private:
    Outcome Attempt()
    {
        const sim::Adapter& adapter = m_simulator.adapter;
        const sim::ChipMemory& memory = m_host->chip->memory;
        sim::ChipMemory allowed = memory;
        const int requestsBefore = m_simulator.driver.Requests();
        Outcome outcome = m_operation.run(*m_host, allowed);
        m_lastRequests = m_simulator.driver.Requests() - requestsBefore;
        m_simulator.driver.ClearFaults();

        for (const int address : m_operation.registers)
            Place(allowed.peripherals, 2 * address, Slice(memory.peripherals, 2 * address, 2));
        REQUIRE(memory == allowed);
        REQUIRE(m_host->otherChip->memory == m_otherEar);
        REQUIRE(m_simulator.OpenHandles() <= 1);
        REQUIRE_FALSE(ThisThreadHoldsMutex());

        if (outcome.promisesFirmware)
            outcome.achieved &= adapter.RunsFirmware() && std::ranges::equal(adapter.ControllerRam(), m_firmware);
        if (outcome.promisesAccess && outcome.reported)
            outcome.achieved &= MemoriesAreReachable(*m_host);
        REQUIRE(m_simulator.violations == Texts{});
        return outcome;
    }

    // Repeating the call, on whatever the fault has left behind, is enough unless the adapter was gone.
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
    Bytes m_firmware;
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
        Sweep sweep(operation);
        for (const Fault fault : {Fault::CallFails, Fault::BadStatus, Fault::ShortReply, Fault::Unplugged})
        {
            INFO(operation.name, ", fault ", static_cast<int>(fault));
            const int struck = sweep.Run(fault);
            CHECK(struck > 0);
            faults += struck;
        }
    }
    MESSAGE(faults, " faults struck in ", operations.size(), " operations");
}
