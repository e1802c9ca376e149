#include "tests/quillo/PlugInRig.h"

namespace
{

constexpr char kSetupMark[] = "28: 03 0C 00"; // only the debug setup loads this register

template <class Call>
std::string Failure(Call call)
{
    std::string text = Thrown<CCommquilloException>(call);
    CHECK_FALSE(ThisThreadHoldsMutex());
    return text;
}

std::string AccessFailure(const std::string& message)
{
    return "CCommquilloException 0x27C08 1: " + message;
}

std::string CommandFailure(const std::string& message)
{
    return "CCommquilloException 0x47C08 1: " + message;
}

// The left channel, with the debug setup behind it.
struct ChannelRig : PlugInRig
{
    ChannelRig()
    {
        Read("XRAMSpace", 0);
        Record();
    }

    void Read(const std::string& space, unsigned count = 1)
    {
        channel.Read(space.c_str(), 0x200, count, buffer.data(), static_cast<unsigned>(buffer.size()));
    }

    void Write(const std::string& space, unsigned count = 1)
    {
        channel.Write(space.c_str(), 0x200, count, buffer.data());
    }

    [[nodiscard]] std::string FailureOfCommand(unsigned long command)
    {
        return Failure([&] { channel.SendSpecialCommand(command); });
    }

    [[nodiscard]] bool NextTransferRunsSetup()
    {
        Record();
        Write("XRAMSpace");
        return Occurrences(bus.Take(), kSetupMark) == 1;
    }

    CCommChannelInterface& channel = Open("LEFT");
    Bytes buffer = Bytes(8, 0xCC);
};

} // namespace

TEST_CASE_FIXTURE(PlugInRig, "every space of either ear takes a block, touches nothing else, and gives it back")
{
    for (const auto& [name, chip, other] : {std::tuple("LEFT", &left, &right), std::tuple("RIGHT", &right, &left)})
    {
        CCommChannelInterface& channel = Open(name);
        channel.Read("XRAMSpace", 0, 0, nullptr, 0); // the debug setup writes a register of its own
        const sim::ChipMemory otherBefore = other->memory;
        for (const PlugInSpace& space : kPlugInSpaces)
        {
            CAPTURE(space.name);
            constexpr unsigned kAddress = 0x1233;
            constexpr unsigned kCount = 129;
            const GuardedBuffer data(Noise(kCount * space.wordSize, driver.Requests()));
            sim::ChipMemory expected = chip->memory;
            space.Store(expected, kAddress, data.Content());
            channel.Write(space.name.c_str(), kAddress, kCount, data.Data());
            CHECK(chip->memory == expected);

            const GuardedBuffer buffer(kCount * space.wordSize);
            channel.Read(space.name.c_str(), kAddress, kCount, buffer.Data(), kCount * space.wordSize);
            CHECK(buffer.Content() == data.Content());
        }
        CHECK(other->memory == otherBefore);
    }
}

TEST_CASE_FIXTURE(PlugInRig, "the special commands stop, boot and wait on either ear")
{
    for (const auto& [name, chip, index] : {std::tuple("LEFT", &left, "1"), std::tuple("RIGHT", &right, "0")})
    {
        CCommChannelInterface& channel = Open(name);
        channel.SendSpecialCommand(SpecialCommand::KillTravineDevice);
        CHECK_FALSE(chip->running);

        // The line is low for 100 ms, and has to be high for twice the settings' duration.
        const std::string look = std::string(index) + " level 0\n";
        Record();
        channel.SendSpecialCommand(SpecialCommand::BootDevice);
        CHECK(chip->boots == 1);
        CHECK(Occurrences(bus.Take(), look) == 299);
        channel.SendSpecialCommand(SpecialCommand::WaitForIICQuiet);
        CHECK(Occurrences(bus.Take(), look) == 200);

        channel.SendSpecialCommand(SpecialCommand::ResetEEPROMOnChannel);
        CHECK_THROWS_AS(channel.SendSpecialCommand(SpecialCommand::Setup11testOnChannel), CCommquilloException);
        channel.SendSpecialCommand(5);
        channel.SendSpecialCommand(6);
        CHECK(bus.Take() == std::string(index) + " lines 1 0\nsleep 10\n" + index + " lines 1 1\n");
    }
}

TEST_CASE_FIXTURE(ChannelRig, "the settings alone choose the ear, and only a change of ear calls for a debug setup")
{
    const std::tuple<std::string, char, bool> cases[] = {{"left", '1', false},  {"RIGHT", '0', true},
                                                         {"lEfT", '1', true},   {"", '0', true},
                                                         {"LEFT ", '0', false}, {"LEFT", '1', true}};
    for (const auto& [name, index, runsSetup] : cases)
    {
        CommSettings settings(name, 1200, 100);
        channel.SetSettings(&settings);
        channel.SendSpecialCommand(SpecialCommand::ResetEEPROMOnChannel);
        CHECK(bus.Take().front() == index);
        CHECK(NextTransferRunsSetup() == runsSetup);
    }
    CHECK(Failure([&] { channel.SetSettings(nullptr); }) == AccessFailure("SetSettings received no settings."));
    CHECK_FALSE(NextTransferRunsSetup());
}

TEST_CASE_FIXTURE(PlugInRig, "before the first settings no ear is guessed")
{
    CCommChannelInterface& channel = Request("LEFT");
    CHECK(channel.CheckCommLink() == 1);

    Record();
    std::uint8_t word[2]{};
    const std::string message = "Channel settings have not been set.";
    CHECK(Failure([&] { channel.Read("XRAMSpace", 0, 1, word, 2); }) == AccessFailure(message));
    CHECK(Failure([&] { channel.Write("XRAMSpace", 0, 1, word); }) == AccessFailure(message));
    for (unsigned long command = 0; command <= 4; ++command)
        CHECK(Failure([&] { channel.SendSpecialCommand(command); }) == CommandFailure(message));
    channel.SendSpecialCommand(5);
    CHECK(usb.Take().empty());
}

TEST_CASE_FIXTURE(ChannelRig, "the debug setup runs again after a stop or a boot, and only then")
{
    CHECK_FALSE(NextTransferRunsSetup());
    channel.SendSpecialCommand(SpecialCommand::WaitForIICQuiet);
    channel.SendSpecialCommand(SpecialCommand::ResetEEPROMOnChannel);
    CHECK_THROWS(channel.SendSpecialCommand(SpecialCommand::Setup11testOnChannel));
    CHECK_FALSE(NextTransferRunsSetup());

    channel.SendSpecialCommand(SpecialCommand::KillTravineDevice);
    CommSettings sameEar("LEFT", 1200, 100);
    channel.SetSettings(&sameEar);
    CHECK(NextTransferRunsSetup());

    left.bootLineIsHigh = [] { return false; };
    CHECK(FailureOfCommand(1) == CommandFailure("Wait after Boot from EEPROM failed."));
    CHECK(Occurrences(bus.Take(), "level") == 2400);

    driver.Inject(2, Fault::BadStatus);
    CHECK(Failure([&] { Read("XRAMSpace"); }) == "CCommquilloException 0x57C08 1: Setup for debug failed.");

    Record();
    CHECK(Failure([&] { Read("xramspace"); }) == AccessFailure("Undefined space used."));
    CHECK(Occurrences(bus.Take(), kSetupMark) == 1);
    CHECK_FALSE(NextTransferRunsSetup());
}

TEST_CASE_FIXTURE(ChannelRig, "a stop or a boot that fails calls for a debug setup, wherever it fails")
{
    // Either begins with a mode change whose failure is passed over. The boot's wait comes after its last request here.
    for (const auto& [command, lastRequest] :
         {std::pair(SpecialCommand::KillTravineDevice, 5), std::pair(SpecialCommand::BootDevice, 19)})
    {
        for (int request = 2; request <= lastRequest; ++request)
        {
            CAPTURE(request);
            driver.Inject(request, Fault::CallFails);
            CHECK_THROWS(channel.SendSpecialCommand(command));

            // The chip may be left in reset, and answer nothing. So the failure of its first request tells the setup.
            driver.Inject(1, Fault::CallFails);
            CHECK(Failure([&] { Write("XRAMSpace"); }).ends_with("Setup for debug failed."));
            channel.SendSpecialCommand(SpecialCommand::KillTravineDevice);
            REQUIRE(NextTransferRunsSetup());
        }
    }
}

TEST_CASE_FIXTURE(ChannelRig, "every space and command has its own failure text")
{
    adapter.Unplug();
    for (const PlugInSpace& space : kPlugInSpaces)
    {
        CHECK(Failure([&] { Read(space.name); }) == AccessFailure("Read to " + space.failureName + " failed."));
        CHECK(Failure([&] { Write(space.name); }) == AccessFailure("Write to " + space.failureName + " failed."));
    }

    const std::pair<unsigned long, const char*> commands[] = {
        {0, "KillTravine failed."},
        {1, "Boot from EEPROM failed."},
        {2, "Wait For IIC QuietOnChannel failed."},
        {3, "Special command Setupi11testOnChannel failed."},
        {4, "Special command ResetEEPROMOnChannel failed."},
        {7, "Special command not supported by protocol."},
        {0xFFFFFFFF, "Special command not supported by protocol."},
    };
    for (const auto& [command, message] : commands)
        CHECK(FailureOfCommand(command) == CommandFailure(message));
    CHECK(channel.CheckCommLink() == 3);
}

TEST_CASE_FIXTURE(ChannelRig, "a transfer that fails half-way keeps what it moved, except in an L RAM read")
{
    driver.Inject(6, Fault::BadStatus); // the first request of the X half
    CHECK(Failure([&] { Read("LRAMSpace"); }) == AccessFailure("Read to XYRAMSpcace failed."));
    CHECK(buffer == Bytes(8, 0xCC));

    sim::ChipMemory expected = left.memory;
    Place(expected.y, 0x400, {0xCC, 0xCC});
    driver.Inject(4, Fault::BadStatus);
    CHECK(Failure([&] { Write("LRAMSpace"); }) == AccessFailure("Write to XYRAMSpcace failed."));
    CHECK(left.memory == expected);

    Bytes twoRegisters(8, 0xCC);
    Place(twoRegisters, 0, Slice(left.memory.peripherals, 0x400, 4));
    driver.Inject(2 * 14 + 1, Fault::BadStatus);
    CHECK(Failure([&] { Read("PERIPHERALSpace", 4); }) == AccessFailure("Read to peripheral space failed."));
    CHECK(buffer == twoRegisters);
}

TEST_CASE_FIXTURE(PlugInRig, "a count that no buffer can hold, or no buffer at all, fails without a transfer")
{
    EnableTracing();
    CCommChannelInterface& channel = Open("LEFT");
    const GuardedBuffer word(2);
    channel.Read("XRAMSpace", 0, 1, word.Data(), 0); // only the EEPROM looks at the buffer's size
    Record();

    for (const PlugInSpace& space : kPlugInSpaces)
    {
        const char* name = space.name.c_str();
        const std::pair<unsigned, std::uint8_t*> blocks[] = {
            {0x80000000 / space.wordSize, word.Data()}, {0x80000001, word.Data()}, {1, nullptr}};
        for (const auto& block : blocks)
        {
            CHECK(Failure([&] { channel.Read(name, 0, block.first, block.second, 2); }) ==
                  AccessFailure("Read to " + space.failureName + " failed."));
            CHECK(Failure([&] { channel.Write(name, 0, block.first, block.second); }) ==
                  AccessFailure("Write to " + space.failureName + " failed."));
        }
    }
    CHECK(Failure([&] { channel.Read("EEPROMSpace", 0, 2, word.Data(), 1); }) ==
          AccessFailure("Read to EEPROM failed."));
    CHECK(usb.Take().empty());
}

TEST_CASE_FIXTURE(ChannelRig, "while another process has the mutex, every operation gives up after five seconds")
{
    const MutexHolder holder;
    const Impatience impatience(module.get());
    CommSettings settings("RIGHT", 1, 1);
    const std::string failed = " failed to lock quillo for communication.";

    CHECK(Failure([&] { Read("XRAMSpace"); }) == AccessFailure("Read" + failed));
    CHECK(Failure([&] { Write("XRAMSpace"); }) == AccessFailure("Write" + failed));
    CHECK(Failure([&] { channel.SetSettings(&settings); }) == AccessFailure("SetSettings" + failed));
    CHECK(Failure([&] { channel.CheckCommLink(); }) == AccessFailure("CheckCommLink" + failed));
    CHECK(FailureOfCommand(0) == AccessFailure("Send Special command" + failed));
    CHECK(FailureOfCommand(5) == AccessFailure("Send Special command" + failed));
    CHECK(Impatience::LastTimeout() == 5000);

    // A channel that could not open the adapter when it was made never does.
    CCommChannelInterface& late = Request("RIGHT");
    CHECK(usb.Take().empty());
    holder.Release();
    CHECK(late.CheckCommLink() == 3);
    CHECK(channel.CheckCommLink() == 1);
    CHECK_FALSE(NextTransferRunsSetup());
}

TEST_CASE_FIXTURE(PlugInRig, "the device log tells the protocol's steps with the time of day")
{
    const DeviceLog log;
    CCommChannelInterface& channel = Open("LEFT");
    std::uint8_t word[2]{0xAB, 0xCD};
    channel.Write("XRAMSpace", 0x0102, 1, word);
    channel.Read("XRAMSpace", 0x0102, 1, word, 2);
    for (const unsigned long command : {0, 1, 2, 4, 5})
        channel.SendSpecialCommand(command);
    CHECK_THROWS(channel.SendSpecialCommand(3));
    device.reset();

    CHECK(log.Commands() == Texts{"<time> SetSettings (Timeout = 2400, Duration = 200)",
                                  "<time> Write",
                                  "<time> SetupForDebug",
                                  "\tSetupForDebug",
                                  "\tWritePerifSpace",
                                  "\tWriteXramSpace",
                                  "<time> Read",
                                  "\tReadXramSpace",
                                  "<time> KillTravineDevice",
                                  "\tKillTravine",
                                  "<time> BootDevice",
                                  "\tBootFromEEPROM",
                                  "\tKillTravine",
                                  "\tWritePerifSpace",
                                  "\tExecuteFromAddress",
                                  "\tWaitForBootCompleted",
                                  "<time> WaitForIICQuiet",
                                  "\tWaitForBootCompleted",
                                  "<time> ResetEEPROMOnChannel",
                                  "\tDoResetEEPROMOnChannel",
                                  "<time> Setup11testOnChannel",
                                  "\tDoSetupi11testOnChannel"});

    using namespace std::string_literals;
    CHECK(Occurrences(log.Content(), "\tReadXramSpace\r\n\0"
                                     "\t\t-> 02 00 00 \r\n\0"
                                     "\t\t-> 03 02 01 \r\n\0"
                                     "\t\t-> 0D 00 00 \r\n\0"
                                     "\t\t<- AB CD \r\n\0"s) == 1);
}
