#include "simulator/process/HeapWatch.h"
#include "tests/quillo/PlugInRig.h"

#include <regex>

namespace
{

struct SelfTestRig : PlugInRig
{
    explicit SelfTestRig(int version = 0x20000)
        : PlugInRig({.version = version, .ramWords = 1024, .storageBytes = 16384})
    {
        onDebuggerOutput = [this](std::string_view text) {
            if (!text.starts_with("Class:"))
                output += text;
            if (text.ends_with(" test started\r\n"))
                atStart = {driver.Requests(), sleptMs};
            if (text.ends_with(" test succeeded\r\n"))
                costs.push_back(std::to_string(driver.Requests() - atStart.first) + " requests, " +
                                std::to_string(sleptMs - atStart.second) + " ms");
            if (!trigger.empty() && text.starts_with(trigger))
                action();
        };
    }

    [[nodiscard]] std::uint32_t Run() const
    {
        std::srand(1); // the library shares the C runtime, and so the generator, with this program
        return win32::FindExport<decltype(TestCCommquillo)>(module.get(), "TestCCommquillo")();
    }

    void When(std::string text, std::function<void()> then)
    {
        trigger = std::move(text);
        action = std::move(then);
    }

    // Makes a memory lose whatever is written to it.
    void Break(Bytes& cells)
    {
        left.afterWrite = [&cells, cleared = Bytes(cells.size())] { cells = cleared; };
    }

    const Bytes program = left.memory.storage;
    std::string output;
    std::pair<int, std::uint64_t> atStart;
    Texts costs; // of the link test and the three command tests
    std::string trigger;
    std::function<void()> action;
};

const std::string kWriteFailure =
    "CCommquilloException, ErrorNumber = 162824, Importance = Low.\r\nWrite to EEPROM failed.";

int Highest()
{
    return RAND_MAX;
}

} // namespace

TEST_CASE("a healthy instrument passes every step in turn, and keeps its program")
{
    SelfTestRig rig(0x10005);
    const sim::ChipMemory otherEar = rig.right.memory;
    sim::ChipMemory before = rig.left.memory;
    CHECK(rig.Run() == 0);
    CHECK(rig.left.memory.storage == rig.program);
    CHECK(Slice(rig.left.memory.p, 0, 4 * 40) == Slice(before.p, 0, 4 * 40));
    Place(before.peripherals, 0, {0xA0, 0x00});
    Place(before.peripherals, 2 * 0x50, {0x00, 0x00});
    CHECK(rig.left.memory.peripherals == before.peripherals);
    CHECK(rig.right.memory == otherEar);
    CHECK(rig.left.boots == 5);
    // 100 probes; 5 boots of 19 requests and 299 looks at the line; 20 stops of 5 requests; 100 waits of 200 looks.
    CHECK(rig.costs ==
          Texts{"100 requests, 200 ms", "1590 requests, 11150 ms", "100 requests, 5000 ms", "20000 requests, 500 ms"});

    std::string expected;
    for (const std::string name : {"CheckCommLink", "BootDevice", "KillTravineDevice", "WaitForBootCompleted"})
        expected += name + " test started\r\n" + name + " test succeeded\r\n";
    for (const std::string name : {"P-ram", "X-ram", "Y-ram", "L-ram", "Peripheral"})
        expected += name + " test started\r\n" + name + " test succeeded in # seconds\r\n";
    expected += "ADC test started\r\nADC test succeeded in #.# seconds\r\n"
                "Complete EEPROM read in # seconds\r\nEEPROM test started\r\n";
    for (int i = 0; i < 100; ++i)
        expected += "EEPROM test # of # with address # and # bytes succeeded\r\n";
    expected += "EEPROM test succeeded in # seconds\r\nComplete restore of EEPROM done in # seconds\r\n";
    CHECK(std::regex_replace(rig.output, std::regex("[0-9]+"), "#") == expected);

    // Each request takes a millisecond, so the times can be worked out by hand.
    CHECK(LinesWith(rig.output, "ADC test succ") == "ADC test succeeded in 0.773 seconds\r\n");
    CHECK(LinesWith(rig.output, "Complete") == "WaitForBootCompleted test started\r\n"
                                               "WaitForBootCompleted test succeeded\r\n"
                                               "Complete EEPROM read in 1 seconds\r\n"
                                               "Complete restore of EEPROM done in 6 seconds\r\n");
}

TEST_CASE_FIXTURE(SelfTestRig, "without an adapter the link fails, and the first boot ends the test")
{
    adapter.Unplug();
    CHECK(Run() == 0x9);
    CHECK(output == "CheckCommLink test started\r\nCheckCommLink test failed\r\nBootDevice test started\r\n"
                    "CCommquilloException, ErrorNumber = 293896, Importance = Low.\r\nBoot from EEPROM failed.");
}

TEST_CASE("a broken space sets its bit, and keeps the test away from the EEPROM")
{
    const struct
    {
        Bytes sim::ChipMemory::*cells;
        std::uint32_t result;
        const char* failures;
    } cases[] = {
        {&sim::ChipMemory::p, 0x10, "P-ram test failed\r\n"},
        {&sim::ChipMemory::x, 0xA0, "X-ram test failed\r\nL-ram test failed\r\n"},
        {&sim::ChipMemory::y, 0xC0, "Y-ram test failed\r\nL-ram test failed\r\n"},
        {&sim::ChipMemory::adc, 0x100, "ADC test failed\r\n"},
        {&sim::ChipMemory::peripherals, 0x200, "Peripheral test failed\r\n"},
    };
    for (const auto& row : cases)
    {
        SelfTestRig rig;
        rig.Break(rig.left.memory.*row.cells);
        CHECK(rig.Run() == row.result);
        CHECK(LinesWith(rig.output, "failed") == row.failures);
        CHECK(rig.output.ends_with("EEPROM test skipped due to previous errors\r\n"));
    }
}

TEST_CASE_FIXTURE(SelfTestRig, "an EEPROM block that reads back wrong is the last one, and the program is restored")
{
    onDebuggerOutput = [this, record = onDebuggerOutput](std::string_view text) {
        record(text);
        if (text.starts_with("EEPROM test 6 of"))
            Break(left.memory.storage);
        if (text.starts_with("EEPROM test 7 of"))
            left.afterWrite = nullptr;
    };
    CHECK(Run() == 0x400);
    CHECK(left.memory.storage == program);
    CHECK(std::regex_search(output.substr(output.find("EEPROM test 7")),
                            std::regex("^EEPROM test 7 of 100 with address \\d+ and \\d+ bytes failed\r\n"
                                       "Complete restore of EEPROM done in 6 seconds\r\n$")));
}

TEST_CASE_FIXTURE(SelfTestRig, "a fault in the middle of the EEPROM test is reported after the program is restored")
{
    When("EEPROM test 3 of", [this] { driver.Inject(1, Fault::CallFails); });
    CHECK(Run() == 0x1);
    CHECK(left.memory.storage == program);
    CHECK(output.ends_with("Complete restore of EEPROM done in 6 seconds\r\n" + kWriteFailure));
}

TEST_CASE_FIXTURE(SelfTestRig, "when the restore fails too, both failures are reported")
{
    When("EEPROM test 3 of", [this] {
        driver.observer = [](const sim::DriverRequest& request) {
            return request.code == 0x22204C && request.input[0] == 0xB4 ? Fault::Unplugged : Fault::None;
        };
    });
    CHECK(Run() == 0x1);
    CHECK(output.ends_with("Read to EEPROM failed." + kWriteFailure));
}

TEST_CASE_FIXTURE(SelfTestRig, "the longest blocks begin at address 0")
{
    const sim::ImportRedirect highest(module.get(), "rand", Highest);
    When("EEPROM test 0 of", [this] { adapter.Unplug(); }); // the other 99 would be the same
    CHECK(Run() == 0x1);
    CHECK(LinesWith(output, "0 of") == "EEPROM test 0 of 100 with address 0 and 10001 bytes succeeded\r\n");
    CHECK(left.memory.x == Bytes(2048, 0xFF));
    CHECK(Slice(left.memory.p, 4 * 63, 4 * 961) == Bytes(4 * 961, 0xFF));
}

TEST_CASE_FIXTURE(SelfTestRig, "a block that reads back wrong in its very last byte fails")
{
    const sim::ImportRedirect highest(module.get(), "rand", Highest);
    left.afterWrite = [this] { left.memory.p.back() = 0; };
    CHECK(Run() == 0x10);
}

TEST_CASE_FIXTURE(SelfTestRig, "without memory for its device or its channel, the test says so and sends nothing")
{
    int allocationsForDevice = 0;
    {
        const sim::HeapWatch heap(module.get());
        std::ignore = GetDevice();
        allocationsForDevice = sim::HeapWatch::Allocations() - 1; // less the factory
    }
    for (const auto& [failing, result] : {std::pair(1, 0x2U), std::pair(allocationsForDevice + 1, 0x4U)})
    {
        const sim::HeapWatch heap(module.get(), failing);
        CHECK(Run() == result);
        CHECK(sim::HeapWatch::Outstanding() == 0);
    }
    CHECK(driver.Requests() == 0);
}
