// The other tests lean on the simulator to object to wrong traffic, and to spoil data as the hardware would.
#include "tests/harness/Testing.h"

namespace
{

struct Instrument
{
    explicit Instrument(int version) : chip({.version = version, .ramWords = 0x400}, clock, 1) {}

    void Send(const std::vector<Bytes>& messages, unsigned device = 0x28)
    {
        for (const Bytes& message : messages)
            REQUIRE(chip.Write(device, message));
    }

    sim::Clock clock;
    sim::Chip chip;
};

} // namespace

TEST_CASE("a chip objects to what it does not understand")
{
    const struct
    {
        const char* complaint;
        int version;
        unsigned device;
        std::vector<Bytes> messages;
    } cases[] = {
        {"debug port: unknown opcode", 0x20000, 0x28, {{0x42, 0, 0}}},
        {"debug port: an instruction has three bytes", 0x20000, 0x28, {{0x03, 0}}},
        {"debug port: RAM access without the debug setup", 0x20000, 0x28, {{0x03, 0, 0}, {0x09, 1, 2}}},
        {"debug port: unknown use of 11", 0x20000, 0x28, {{0x11, 0, 0}}},
        {"EEPROM: written while protected", 0x20000, 0x50, {{0, 0, 1}}},
        {"flash: the SPI controller is not set up", 0x30005, 0x28, {{0x03, 0xA0, 0x8F}, {0x13, 0, 0}}},
        {"write to an unknown I2C device", 0x30005, 0x29, {{0}}},
    };
    for (const auto& row : cases)
        CHECK_THROWS_WITH_AS(Instrument(row.version).Send(row.messages, row.device), row.complaint, sim::Violation);
}

TEST_CASE("the EEPROM wraps round within a page, and does not answer while it programs")
{
    Instrument old(0x20000);
    old.chip.eeprom.writeProtected = false;
    Bytes expected = old.chip.memory.storage;
    expected[0x7F] = 1;
    expected[0x40] = 2;

    old.Send({{0x00, 0x7F, 1, 2}}, 0x50);
    CHECK(old.chip.memory.storage == expected);
    CHECK_FALSE(old.chip.Write(0x50, Bytes{0, 0}));
    old.clock.now += 10;
    CHECK(old.chip.Write(0x50, Bytes{0, 0}));
}

TEST_CASE("a request that the driver does not understand fails and is recorded")
{
    sim::Simulator simulator;
    simulator.Attach(ThisProgram());
    // Called through a pointer that the compiler cannot follow, so that the imports are read after the redirection.
    BOOL(*const volatile request)
    () = [] {
        HANDLE device = CreateFileA(sim::Simulator::kDevicePath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        DWORD returned = 0;
        return DeviceIoControl(device, 0x222000, nullptr, 0, nullptr, 0, &returned, nullptr);
    };

    CHECK_FALSE(request());
    CHECK(simulator.violations == Texts{"unknown control code"});
    CHECK(simulator.OpenHandles() == 1);
}
