#include "tests/comserver/ComRig.h"

namespace
{

constexpr char kSwitch[] = "DisableFastHybridDetect";
const std::string kNoSignature = "Hybrids.get_Item C0.0/200.80.2";

struct DetectionRig : ComRig
{
    explicit DetectionRig(bool fast)
    {
        key.Set("", kSwitch, fast ? 0UL : 1UL);
        CreateDevice();
        Initialize();
    }
};

} // namespace

TEST_CASE("each kind of chip is found on either ear, by the lookup that the registry chooses")
{
    const struct
    {
        bool fast;
        sim::ChipOptions chip;
        Texts calls;
    } cases[] = {
        {true, {.version = 0x30005}, {"Hybrids.get_Item C3.5/200.80.2"}},
        {true, {.version = 0x20000}, {kNoSignature, "VantorError 535", "FindHybrid C2.0 16384 64 0"}},
        {true, {.version = 0x10005}, {kNoSignature, "VantorError 535", "FindHybrid C1.5 16384 64 0"}},
        {false, {.version = 0x30005}, {"FindHybrid C3.5 131072 128 3"}},
        {false, {.version = 0x30002, .flashPageSize = 64}, {"FindHybrid C3.2 131072 64 3"}},
        {false,
         {.version = 0x30003, .storageBytes = 0x4800, .flashPageSize = 64, .flashAddressBytes = 2},
         {"FindHybrid C3.3 18432 64 2"}},
        {false, {.version = 0x10005}, {"VantorError 531", "FindHybrid C1.5 16384 64 0"}},
    };
    for (const auto& row : cases)
    {
        DetectionRig rig(row.fast);
        for (const unsigned channel : {kRight, kLeft})
        {
            const sim::Chip& chip = rig.adapter.Connect(channel, row.chip);
            CHECK(rig.Detect(channel) == row.chip.version);
            CHECK(rig.state.TakeCalls() == row.calls);
            CHECK_FALSE(chip.running);
            rig.adapter.Disconnect(channel);
        }
    }
}

TEST_CASE("the slow lookup prepares a new chip twice, and an old chip is stopped and set up before its ADC is read")
{
    const DeviceLog log;
    {
        DetectionRig rig(false);
        rig.adapter.Connect(kRight, {.version = 0x30005});
        CHECK(rig.Detect(kRight) == 0x30005);
        CHECK(Occurrences(rig.bus.Take(), "28: 02 50 00\n") == 4);
        rig.adapter.Connect(kRight, {.version = 0x20000});
        CHECK(rig.Detect(kRight) == 0x20000);
    }
    Texts commands = log.Commands();
    std::erase_if(commands, [](const std::string& line) { return line.ends_with("PerifSpace"); });
    CHECK(commands == Texts{"<time> DetectHybrid", "\tKillTravine", "\tSetupForDebug", "\tSetupSPIController",
                            "\tGetSpiSettings", "\tKillTravine", "\tSetupForDebug", "\tSetupSPIController",
                            "\tReadSPISpace", "<time> DetectHybrid", "\tKillTravine", "\tKillTravine",
                            "\tSetupForDebug", "\tReadAdcSpace"});
}

TEST_CASE_FIXTURE(ComRig, "only a whole REG_DWORD other than 0 switches the fast lookup off")
{
    adapter.Connect(kRight, {.version = 0x30005});
    const OrdinaryUser user(module.get()); // the switch has to work for everybody
    const auto isFast = [&] {
        CreateDevice();
        Initialize();
        CHECK(Detect(kRight) == 0x30005);
        return state.calls.at(0).starts_with("Hybrids.get_Item");
    };

    CHECK(isFast());
    key.Set("", kSwitch, "1234");
    CHECK(isFast());
    key.Set("", kSwitch, 1, 3);
    CHECK(isFast());
    key.Set("", kSwitch, 0x1000000UL);
    CHECK_FALSE(isFast());

    for (const char* call : {"new Configuration", "BuildPath"})
    {
        state.refusals = {{call, E_FAIL}};
        CHECK(isFast());
    }
}

TEST_CASE("a signature counts only from version 3.2 on, and a known version is never taken for an old chip")
{
    const std::pair<Bytes, std::string> cases[] = {{{0x3C, 0x10}, "Hybrids.get_Item C3.12/200.80.2"},
                                                   {{0x31, 0x10}, kNoSignature},
                                                   {{0x45, 0x10}, kNoSignature},
                                                   {{0x35, 0x11}, kNoSignature}};
    for (const auto& [signature, lookup] : cases)
    {
        DetectionRig rig(true);
        Place(rig.adapter.Connect(kRight, {.version = 0x30005}).memory.peripherals, 2 * 0x52, signature);
        CHECK(rig.Detect(kRight) == kUnknownHybrid);
        CHECK(rig.state.calls.at(0) == lookup);
        CHECK((Occurrences(rig.bus.Take(), "lines") > 0) == (lookup == kNoSignature));
    }
}

TEST_CASE("an old chip is of version 1.5 only if all four ADC bytes say so")
{
    DetectionRig rig(true);
    sim::Chip& chip = rig.adapter.Connect(kRight, {.version = 0x20000});
    for (std::size_t differing = 0; differing < 4; ++differing)
    {
        Place(chip.memory.adc, 0, {0x00, 0xFF, 0xFF, 0xFF});
        CHECK(rig.Detect(kRight) == 0x10005);
        chip.memory.adc[differing] ^= 1;
        CHECK(rig.Detect(kRight) == 0x20000);
    }
}

TEST_CASE("a detection that finds nothing says whether the hybrid is unknown or something failed")
{
    for (const bool fast : {true, false})
    {
        CAPTURE(fast);
        DetectionRig rig(fast);
        CHECK(rig.Detect(kRight) == kUnknownHybrid); // nothing is connected
        CHECK(rig.state.TakeCalls().at(0) == (fast ? kNoSignature : "VantorError 531"));

        rig.adapter.Connect(kRight, {.version = 0x30007});
        CHECK(rig.Detect(kRight) == kUnknownHybrid);

        rig.state.refusals = {{"Hybrids.get_Item", E_FAIL}, {"FindHybrid", E_FAIL}};
        CHECK(rig.Detect(kRight) == kUnknownHybrid);
        rig.adapter.Connect(kRight, {.version = 0x30005});
        rig.adapter.Connect(kLeft, {.version = 0x20000});
        CHECK(rig.Detect(kRight) == E_FAIL);
        CHECK(rig.Detect(kLeft) == kUnknownHybrid);

        rig.state.refusals = {{"new Hybrids", E_FAIL}};
        rig.CreateDevice();
        rig.Initialize();
        CHECK(rig.Detect(kRight) == kDriverFailed);
        CHECK(rig.Detect(kLeft) == kUnknownHybrid);
    }
}
