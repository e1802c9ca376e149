#include "tests/device/Rigs.h"

namespace
{

const std::string kStopOldChip = Traffic(R"(
    0 mode 0
    0 lines 0 0
    sleep 200
    0 lines 0 1
    sleep 20
    0 lines 1 0
    sleep 10
    0 lines 1 1)");

const std::string kDebugRegisters = Traffic(R"(
    0 mode 0
    0 write 28: 03 08 00 | 02 60 00 | 04 00 00 | 02 42 88 | 05 00 00
    0 write 28: 03 09 00 | 02 60 00 | 04 00 00 | 02 42 98 | 05 00 00
    0 write 28: 03 0A 00 | 02 60 00 | 04 00 00 | 02 C2 88 | 05 00 00
    0 write 28: 03 0B 00 | 02 60 00 | 04 00 00 | 02 C2 98 | 05 00 00
    0 write 28: 03 0C 00 | 02 60 00 | 04 00 00 | 02 02 88 | 05 00 00
    0 write 28: 03 0D 00 | 02 60 00 | 04 00 00 | 02 02 98 | 05 00 00
    0 write 28: 03 0E 00 | 02 60 00 | 04 00 00 | 02 82 88 | 05 00 00
    0 write 28: 03 0F 00 | 02 60 00 | 04 00 00 | 02 82 98 | 05 00 00
    0 write 28: 03 10 00 | 02 08 00 | 04 00 00 | 02 48 80 | 05 00 00
    0 write 28: 03 11 00 | 02 1C 00 | 04 00 00 | 02 43 A8 | 05 00 00
    0 write 28: 03 12 00 | 02 60 00 | 04 00 00 | 02 03 AC | 05 00 00)");

const std::string kOldChipSetup =
    kDebugRegisters + Traffic("0 write 28: 03 13 00 | 02 1C 80 | 04 00 00 | 02 08 81 | 05 00 00");

const std::string kStartupPause = kPlugIn ? "" : "sleep 2000\n";

} // namespace

TEST_CASE("two old chip versions and everything from 3.2 on are supported")
{
    for (const ChipVersion version : {0x10005, 0x20000, 0x30002, 0x7FFFFFFF})
        CHECK_MESSAGE(ChipAccess::VersionSupported(version), version);
    for (const ChipVersion version : {0x10004, 0x10006, 0x20001, 0x30001, 0, -1})
        CHECK_MESSAGE(!ChipAccess::VersionSupported(version), version);
}

TEST_CASE_FIXTURE(BareRig, "without an adapter object every command fails")
{
    ChipAccess access;
    Byte bytes[4]{};
    for (const ChipVersion version : {kOld, kNew})
    {
        CHECK_FALSE(access.KillTravine(0, version));
        CHECK_FALSE(access.BootFromEEPROM(0, version));
        CHECK_FALSE(access.WaitForBootCompleted(0, version, 50, 100));
        CHECK_FALSE(access.SetupForDebug(0, version));
        CHECK_FALSE(access.DoResetEEPROMOnChannel(0, version));
        CHECK_FALSE(access.ReadXramSpace(0, version, 0, 4, bytes, 2));
        CHECK_FALSE(access.WriteEEPSpace(0, version, 64, 0, 4, bytes));
        CHECK_FALSE(access.WriteSPISpace(0, version, 64, 0, 4, bytes));
    }
    CHECK_FALSE(access.Ping(0));
    CHECK_FALSE(access.WriteInstruction(0, 3, 0, 0));
    CHECK(usb.Take().empty());
}

TEST_CASE_FIXTURE(ChipRig, "an old chip is stopped through the control lines")
{
    CHECK(access.KillTravine(kRight, kOld));
    CHECK(bus.Take() == kStopOldChip);
    CHECK_FALSE(chip.running);

    driver.Inject(1, Fault::BadStatus);
    CHECK_MESSAGE(access.KillTravine(kRight, kOld), "the mode change does not count");

    Record();
    driver.Inject(3, Fault::BadStatus);
    CHECK_FALSE(access.KillTravine(kRight, kOld));
    CHECK(bus.Take() == "0 mode 0\n0 lines 0 0\nsleep 200\n");
}

TEST_CASE("a new chip is stopped by its control device and booted by the general call")
{
    ChipRig rig({.version = kNew}, kLeft);
    CHECK(rig.access.KillTravine(kLeft, kNew));
    CHECK(rig.access.BootFromEEPROM(kLeft, kNew));
    CHECK(rig.access.WaitForBootCompleted(kLeft, kNew, 200, 1200));
    CHECK(rig.bus.Take() == "1 mode 0\n1 write 2F: 08\n1 write 00: 06\n" + kStartupPause + "sleep 500\n");
    CHECK(rig.chip.boots == 1);

    rig.adapter.Disconnect(kLeft);
    CHECK_FALSE(rig.access.KillTravine(kLeft, kNew));
    CHECK_MESSAGE(rig.access.BootFromEEPROM(kLeft, kNew), "the general call need not be acknowledged");
}

TEST_CASE_FIXTURE(ChipRig, "an old chip is booted by stopping it and running it from 0x8000")
{
    CHECK(access.BootFromEEPROM(kRight, kOld));
    CHECK(bus.Take() == kStopOldChip + (kPlugIn ? RegisterWrite("00 00", "A0 00") : kOldChipSetup) +
                            Traffic("0 write 28: 03 00 80 | 10 00 00") + kStartupPause);
    CHECK(chip.boots == 1);
}

TEST_CASE_FIXTURE(ChipRig, "an instruction carries the low bytes of its numbers, and an address its low 16 bits")
{
    CHECK(access.WriteInstruction(kRight, 0x102, 0x1AB, -1));
    CHECK(access.ExecuteFromAddress(kRight, kOld, 0x71234));
    CHECK(bus.Take() == Traffic("0 write 28: 02 AB FF | 03 34 12 | 10 00 00") + kStartupPause);
}

TEST_CASE_FIXTURE(ChipRig, "a peripheral register is written and read through two register loads")
{
    sim::ChipMemory expected = chip.memory;
    Place(expected.peripherals, 2 * 0x1234, {0xAB, 0xCD});
    const GuardedBuffer data(Bytes{0xAB, 0xCD});
    CHECK(access.WritePerifSpace(kRight, kOld, 0x1234, 2, data.Data()));
    CHECK(chip.memory == expected);
    CHECK(bus.Take() == Traffic(R"(
        0 write 28: 03 11 00 | 02 60 00 | 04 00 00 | 02 43 A8 | 05 00 00
        0 write 28: 03 18 00 | 02 34 12 | 04 00 00 | 02 03 A8 | 05 00 00
        0 write 28: 11 AB CD | 18 11 1D)"));

    const GuardedBuffer buffer(2);
    CHECK(access.ReadPerifSpace(kRight, kOld, 0x1234, 2, buffer.Data()));
    CHECK(buffer.Content() == data.Content());
    CHECK(bus.Take() == Traffic(R"(
        0 write 28: 03 11 00 | 02 34 12 | 04 00 00 | 02 43 A8 | 05 03 00
        0 write 28: 03 18 00 | 02 60 00 | 04 00 00 | 02 03 A8 | 05 00 00
        0 write 28: 11 00 00 | 18 00 00
        0 read 28: 2 bytes)"));

    for (const int count : {0, 3})
    {
        CHECK_FALSE(access.ReadPerifSpace(kRight, kOld, 0, count, buffer.Data()));
        CHECK_FALSE(access.WritePerifSpace(kRight, kOld, 0, count, data.Data()));
    }
    CHECK(bus.Take().empty());

    CHECK(access.WritePerifSpace(kRight, kOld, 0x1234, 1, data.Data() + 1));
    CHECK(access.ReadPerifSpace(kRight, kOld, 0x1234, 1, buffer.Data()));
    CHECK(buffer.Content() == Bytes{0xCD, 0xCD});
}

TEST_CASE("the debug setup loads the registers of the chip's generation")
{
    const std::string clear = kPlugIn ? RegisterWrite("50 00", "00 00") : "";
    const std::pair<ChipVersion, std::string> cases[] = {
        {0x10005, kOldChipSetup + clear},
        {0x30002, kDebugRegisters + RegisterWrite("51 00", "02 00") + clear + "0 mode 1\n"},
    };
    for (const auto& [version, traffic] : cases)
    {
        ChipRig rig({.version = version});
        CHECK(rig.access.SetupForDebug(kRight, version));
        CHECK(rig.bus.Take() == traffic);
    }
}

TEST_CASE("a new chip's debug setup fails with any of its steps, and still asks for mode 1")
{
    ChipRig rig({.version = kNew});
    const int steps = kPlugIn ? 81 : 69;
    for (int step = 1; step <= steps; ++step)
    {
        CAPTURE(step);
        rig.driver.Inject(step, Fault::BadStatus);
        CHECK_FALSE(rig.access.SetupForDebug(kRight, kNew));
        const std::string traffic = rig.usb.Take();
        CHECK(traffic.ends_with("22204C vendor B5 00 01 00 00 00 [1]\n"));
        CHECK(Occurrences(traffic, "\n") == std::min(step + 1, steps));
    }
}

TEST_CASE("the boot wait ends when the line has been high for long enough")
{
    // One look at the line takes a millisecond, so the number of looks is the time taken.
    const struct
    {
        std::string what;
        int lowTime;
        int totalTime;
        std::uint32_t lowAt; // the line is low at this millisecond only
        bool booted;
        int looks;
    } cases[] = {
        {"high from the start", 200, 1200, 0, true, 200},
        {"a drop restarts the measure", 200, 1200, 150, true, 350},
        {"just in time", 200, 350, 150, true, 350},
        {"too late", 200, 349, 150, false, 349},
        {"both times are at least 50 ms", 10, 20, 0, true, 50},
        {"total time below the low time", 200, 100, 0, false, kPlugIn ? 100 : 50},
    };
    for (const auto& row : cases)
    {
        CAPTURE(row.what);
        ChipRig rig;
        rig.chip.bootLineIsHigh = [&, start = rig.clock.now] { return rig.clock.now - start != row.lowAt; };
        CHECK(rig.access.WaitForBootCompleted(kRight, kOld, row.lowTime, row.totalTime) == row.booted);
        const std::string traffic = rig.bus.Take();
        CHECK(Occurrences(traffic, "0 level 0\n") == row.looks);
        CHECK(Occurrences(traffic, "sleep") == 0);
    }
}

TEST_CASE_FIXTURE(ChipRig, "the boot wait starts anew when the tick counter wraps")
{
    clock.now = 0xFFFFFFFF - 29;
    CHECK(access.WaitForBootCompleted(kRight, kOld, 100, 110));
    CHECK(clock.now == 100);
}

TEST_CASE_FIXTURE(ChipRig, "the plug-in tells the debugger why a boot wait failed")
{
    chip.bootLineIsHigh = [&, start = clock.now] { return clock.now - start > 90; };
    CHECK_FALSE(access.WaitForBootCompleted(kRight, kOld, 60, 120));
    driver.Inject(8, Fault::CallFails);
    CHECK_FALSE(access.WaitForBootCompleted(kRight, kOld, 60, 120));

    const Texts expected{"------> Level = 1 Low time = 30 (60)Total time = 120 (120)\r\n",
                         "------> Level = 0 Low time = 7 (60)Total time = 7 (120)\r\n"};
    CHECK(debuggerOutput == (kPlugIn ? expected : Texts{}));
}

TEST_CASE("a ping reads register 0x50, and leaves the channel in the mode it found")
{
    ChipRig rig({.version = kNew});
    CHECK(rig.access.Ping(kRight));
    CHECK(rig.bus.Take() == (kPlugIn ? RegisterRead("50 00") : "0 mode 0\n" + RegisterRead("50 00") + "0 mode 1\n"));

    rig.adapter.Disconnect(kRight);
    CHECK_FALSE(rig.access.Ping(kRight));
    CHECK(rig.adapter.Mode(kRight) == 1);
}

TEST_CASE_FIXTURE(ChipRig, "the EEPROM's reset pulse asks for no particular old chip version")
{
    CHECK(access.DoResetEEPROMOnChannel(kRight, 0x10004));
    CHECK(bus.Take() == "0 lines 1 0\nsleep 10\n0 lines 1 1\n");
}
