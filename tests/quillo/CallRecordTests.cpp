#include "tests/quillo/PlugInRig.h"

namespace
{

struct TracingRig : PlugInRig
{
    TracingRig() { EnableTracing(); }

    // The records since the last call, with the given objects' addresses replaced by their names.
    Texts Records(std::initializer_list<std::pair<const void*, const char*>> objects)
    {
        Texts records = state.TakeRecords();
        for (std::string& record : records)
        {
            for (const auto& [object, name] : objects)
            {
                const std::string address = FormatAddress(object);
                if (const std::size_t at = record.find(address); at != std::string::npos)
                    record.replace(at, address.size(), name);
            }
        }
        return records;
    }
};

} // namespace

TEST_CASE_FIXTURE(PlugInRig, "with tracing off the log server is not even loaded")
{
    Open("LEFT").SendSpecialCommand(SpecialCommand::KillTravineDevice);
    CHECK(std::ranges::count(state.calls, "log.load") == 0);
}

TEST_CASE_FIXTURE(TracingRig, "the device records its calls")
{
    char text[32];
    device = GetDevice();
    device->GetChannelsList(text, sizeof text);
    device->GetChannelsList(text, 1);
    device->GetProtocolsList(text, sizeof text);
    Request("left");
    CHECK_THROWS(Request("MIDDLE", "any"));
    device->ReleaseChannel("LEFT");
    device->SetDllReference(text);

    CHECK(Records({{device.get(), "DEVICE"}, {text, "TEXT"}}) ==
          Texts{"entry|CommDevice::GetChannelsList::ptr:DEVICE|",
                "exit|CommDevice::GetChannelsList::ptr:DEVICE|bool:true",
                "entry|CommDevice::GetProtocolsList::ptr:DEVICE|",
                "exit|CommDevice::GetProtocolsList::ptr:DEVICE|bool:true",
                "entry|CommDevice::GetChannelInstance::ptr:DEVICE|left|IICProtocolquillo",
                "entry|CommDevice::GetChannelInstance::ptr:DEVICE|MIDDLE|any",
                "entry|CommDevice::ReleaseChannel::OBSOLETE_FUNCTIONptr:DEVICE",
                "entry|CommDevice::SetDllReference::ptr:DEVICE|ptr:TEXT",
                "exit|CommDevice::SetDllReference::ptr:DEVICE|bool:true"});
}

TEST_CASE_FIXTURE(TracingRig, "a channel records its calls with their arguments, and a read what it brought")
{
    CCommChannelInterface& channel = Request("LEFT");
    state.records.clear();

    CommSettings settings("LEFT", 1200, 100);
    std::uint8_t data[] = {0x00, 0xAB};
    std::uint8_t buffer[] = {1, 2, 3};
    channel.SetSettings(&settings);
    channel.Write("XRAMSpace", 16, 1, data);
    channel.Read("XRAMSpace", 16, 1, buffer, 3);
    CHECK_THROWS_AS(channel.SendSpecialCommand(9), CCommquilloException);
    channel.CheckCommLink();
    channel.AddReference();
    channel.Release();
    HICommProtocol* protocol = channel.GetProtocol();
    std::ignore = protocol->get_ProtocolID();

    const std::string arguments = "ptr:EAR|XRAMSpace|unsigned long:16|unsigned int:1|unsigned char*: ";
    CHECK(Records({{&channel, "EAR"}, {&settings, "SETTINGS"}, {protocol, "PROTOCOL"}}) ==
          Texts{"entry|CommChannel::SetSettings::ptr:EAR|ptr:SETTINGS",
                "exit|CommChannel::SetSettings::ptr:EAR|bool:true",
                "entry|CommChannel::Write::" + arguments + "00 0xab ", "exit|CommChannel::Write::ptr:EAR|bool:true",
                "entry|CommChannel::Read::" + arguments + "0x1 0x2 0x3 |unsigned int:3",
                "exit|CommChannel::Read::ptr:EAR|bool:true|unsigned char*: 00 0xab 0x3 ",
                "entry|CommChannel::SendSpecialCommand::ptr:EAR|unsigned long:9", "warning|Exception caught",
                "exit|CommChannel::SendSpecialCommand::ptr:EAR|bool:false", "entry|CommChannel::CheckCommLink::ptr:EAR",
                "exit|CommChannel::CheckCommLink::ptr:EAR|bool:true",
                "entry|CommChannel::AddReference::OBSOLETE_FUNCTIONptr:EAR",
                "entry|CommChannel::Release::OBSOLETE_FUNCTIONptr:EAR", "entry|CommChannel::GetProtocol::ptr:EAR",
                "exit|CommChannel::GetProtocol::ptr:EAR|bool:true",
                "entry|HICommProtocol::get_ProtocolID::ptr:PROTOCOL",
                "exit|HICommProtocol::get_ProtocolID::ptr:PROTOCOL|bool:true"});
}

TEST_CASE_FIXTURE(TracingRig, "a link check that throws leaves only its entry record")
{
    CCommChannelInterface& channel = Request("LEFT");
    state.records.clear();
    const MutexHolder holder;
    const Impatience impatience(module.get());
    CHECK_THROWS_AS(channel.CheckCommLink(), CCommquilloException);
    CHECK(Records({{&channel, "EAR"}}) == Texts{"entry|CommChannel::CheckCommLink::ptr:EAR"});
    holder.Release();
}

TEST_CASE_FIXTURE(TracingRig, "the dump of a write is as long as its words, up to 32 bytes")
{
    CCommChannelInterface& channel = Request("LEFT", "no protocol");
    const std::tuple<const char*, unsigned, int> cases[] = {{"PRAMSpace", 3, 12},  {"LRAMSpace", 10, 32},
                                                            {"EEPROMSpace", 5, 5}, {"AnalogChipSpace", 4, 4},
                                                            {"XRAMSpace", 3, 6},   {"pramspace", 3, 6}};
    for (const auto& [space, count, dumped] : cases)
    {
        state.records.clear();
        const GuardedBuffer data(dumped);
        CHECK_THROWS(channel.Write(space, 0, count, data.Data()));
        CHECK(Occurrences(state.records.at(0), "0xcc ") == dumped);
    }
}

TEST_CASE_FIXTURE(TracingRig, "a channel without a protocol refuses, and records that without a warning")
{
    CCommChannelInterface& channel = Request("LEFT", "");
    state.records.clear();

    const auto refusal = [](const char* number, const std::string& operation) {
        return std::string("CCommChannelException ") + number + " 0: No protocol available - " + operation + " ignored";
    };
    using Refused = CCommChannelException;
    CHECK(Thrown<Refused>([&] { channel.SendSpecialCommand(0); }) == refusal("0x36F16", "SendSpecialCommand"));
    CHECK(Records({{&channel, "EAR"}}) == Texts{"entry|CommChannel::SendSpecialCommand::ptr:EAR|unsigned long:0",
                                                "exit|CommChannel::SendSpecialCommand::ptr:EAR|bool:false"});
    CHECK(Thrown<Refused>([&] { channel.Read("XRAMSpace", 0, 0, nullptr, 0); }) == refusal("0x16F16", "Read"));
    CHECK(Thrown<Refused>([&] { channel.Write("XRAMSpace", 0, 0, nullptr); }) == refusal("0x26F16", "Write"));
    CHECK(Thrown<Refused>([&] { channel.SetSettings(nullptr); }) == refusal("0x46F16", "SetSettings"));
    CHECK(channel.CheckCommLink() == 5);
}
