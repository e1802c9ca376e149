#include "simulator/process/HeapWatch.h"
#include "simulator/process/PeImage.h"
#include "tests/quillo/PlugInRig.h"

#include <set>

TEST_CASE_FIXTURE(PlugInLibrary, "the library has its two exports and nothing else")
{
    const std::map<DWORD, std::string> expected{{1, "DllGetCommQuilloFactoryObject"}, {2, "TestCCommquillo"}};
    CHECK(sim::PeImage(module.get()).Exports() == expected);
}

TEST_CASE("an exception that a test does not expect can still be read once the rig is gone")
{
    CHECK(Thrown<ExceptionBase>([] { PlugInRig().Request("Middle"); }).ends_with("Channel Middle does not exist."));
    const win32::UniqueModule kept(GetModuleHandleA("quillo.dll")); // unloads it for the tests to come
}

TEST_CASE("the operations and fields that a host uses lie in the platform's order")
{
    using Device = CCommDeviceInterface;
    using Ear = CCommChannelInterface;
    using Protocol = HICommProtocol;
    CheckSlots(0, &ServerFactory::CreateInstance, &ServerFactory::Release);
    CheckSlots(0, &Device::GetChannelsList, &Device::GetChannelInstance, &Device::GetProtocolsList, &Device::Reserved3,
               &Device::Reserved4, &Device::Reserved5, &Device::Release, &Device::ReleaseChannel,
               &Device::SetDllReference);
    CheckSlots(0, &Ear::SendSpecialCommand, &Ear::Write, &Ear::Read, &Ear::GetProtocol, &Ear::SetSettings,
               &Ear::Release, &Ear::AddReference, &Ear::CheckCommLink);
    // GCC gives the virtual destructor before them two slots.
    CheckSlots(2, &Protocol::Destroy, &Protocol::SetSettings, &Protocol::Read, &Protocol::Write,
               &Protocol::SendSpecialCommand, &Protocol::CheckCommLink);

    // get_ProtocolID is compiled into the host, so a field of the log client that grows would move the ID under it.
    CHECK(sizeof(Protocol) == (sizeof(void*) == 4 ? 12148 : 12248));

    const CommSettings settings;
    CHECK(static_cast<const void*>(&settings.m_channel + 1) == &settings.Timeout);
    CHECK(&settings.Timeout + 1 == &settings.Duration);
}

TEST_CASE_FIXTURE(PlugInRig, "all factories hand out one device, which goes with its last release")
{
    const int handles = CountHandles();
    ServerPtr<CCommDeviceInterface> second = GetDevice();
    CCommChannelInterface& channel = Open("LEFT");
    Open("RIGHT");
    CHECK(device == second);
    CHECK(OpenHandles() == 2);

    channel.AddReference();
    channel.Release();
    channel.Release();
    device->ReleaseChannel("LEFT");
    device->Reserved5(1);
    second.reset();
    CHECK(&Request("LEFT") == &channel);
    CHECK(channel.CheckCommLink() == 1);

    device.reset();
    CHECK(OpenHandles() == 0);
    CHECK(CountHandles() == handles);
    CHECK(Request("LEFT", "another protocol").GetProtocol() == nullptr);
}

TEST_CASE_FIXTURE(PlugInRig, "the name lists are cut to the host's buffer")
{
    Request("left");
    const std::pair<unsigned, std::string> cases[] = {
        {64, "LEFT RIGHT "}, {12, "LEFT RIGHT "}, {11, "LEFT RIGHT"}, {2, "L"}};
    for (const auto& [size, text] : cases)
    {
        const GuardedBuffer buffer(size);
        device->GetChannelsList(reinterpret_cast<char*>(buffer.Data()), size);
        CHECK(reinterpret_cast<char*>(buffer.Data()) == text);
    }

    char buffer[64] = "untouched";
    device->GetProtocolsList(buffer, 1);
    device->GetChannelsList(buffer, 0);
    device->GetChannelsList(nullptr, 64);
    CHECK(std::string(buffer) == "untouched");
    device->GetProtocolsList(buffer, sizeof buffer);
    CHECK(std::string(buffer) == "IICProtocolquillo ");
}

TEST_CASE_FIXTURE(PlugInRig, "names are matched in any letter case, and only the first request's protocol counts")
{
    CCommChannelInterface& channel = Request("Left", "iicprotocolQUILLO");
    CHECK(channel.GetProtocol()->get_ProtocolID() == "IICProtocolquillo");
    CHECK(&Request("LEFT", "ignored") == &channel);

    CHECK(Request("RIGHT", "IICProtocolquillo ").GetProtocol() == nullptr);
    CHECK(Request("RIGHT").GetProtocol() == nullptr);

    CHECK(Thrown<CCommDeviceException>([&] { Request("Middle"); }) ==
          "CCommDeviceException 0x1700E 1: Channel Middle does not exist.");
}

TEST_CASE_FIXTURE(PlugInRig, "the first channel loads the firmware that the library carries")
{
    adapter.Unplug();
    adapter.PlugIn();
    CHECK(Open("LEFT").CheckCommLink() == 1);
    CHECK(Open("RIGHT").CheckCommLink() == 1);
    CHECK(sleptMs == 4500);
}

TEST_CASE_FIXTURE(PlugInRig, "a broken installation reaches the host as an exception, and leaves no device behind")
{
    key.Remove("", "PathGlobalServersDLL");
    CHECK(Thrown<ExceptionBase>([&] { std::ignore = GetDevice(); }).starts_with("GlobalSettingsException 0x3C1006 3"));

    key.Set("", "PathGlobalServersDLL", BesideProgram("GlobalServers.dll"));
    Open("LEFT");
    device.reset();
    CHECK(OpenHandles() == 0);
}

TEST_CASE_FIXTURE(PlugInRig, "a server's own exception reaches the host, and outlives the device")
{
    EnableTracing();
    settingsServer.reset();
    for (const auto& [call, file] :
         {std::pair("settings.GetValue", "GlobalServers.dll"), std::pair("log.entry", "LogServer.dll")})
    {
        state.throwingCall = call;
        state.callsBeforeThrow = 0;
        CHECK_THROWS_WITH_AS(GetDevice()->ReleaseChannel("LEFT"), call, sim::PlatformException);

        const win32::UniqueModule kept(GetModuleHandleA(file)); // unloads it for the tests to come
        CHECK(kept);
    }
}

TEST_CASE_FIXTURE(PlugInRig,
                  "a channel whose construction fails takes its protocol with it, and can be requested again")
{
    device = GetDevice();
    driver.observer = [&](const sim::DriverRequest&) {
        state.refusals = {{"settings.factory", 1}}; // the protocol is past its settings, the channel not yet
        return Fault::None;
    };
    CHECK_THROWS_AS(Request("LEFT"), DllHandlerException);
    CHECK(OpenHandles() == 0);

    driver.observer = nullptr;
    state.refusals.clear();
    CHECK(Request("LEFT").CheckCommLink() == 1);
}

TEST_CASE_FIXTURE(PlugInRig, "whichever allocation fails, the host is told and nothing leaks")
{
    std::set<std::string> outcomes;
    for (int failing = 1;; ++failing)
    {
        CAPTURE(failing);
        const sim::HeapWatch heap(module.get(), failing);
        std::string outcome = "done";
        try
        {
            const int requests = driver.Requests();
            device = GetDevice();
            CCommChannelInterface* channel = device ? device->GetChannelInstance("LEFT", "IICProtocolquillo") : nullptr;
            if (channel)
            {
                CommSettings settings("LEFT", 1200, 100);
                std::uint8_t word[4]{};
                channel->SetSettings(&settings);
                outcomes.insert("link status " + std::to_string(channel->CheckCommLink()));
                outcomes.insert(Thrown<ExceptionBase>([&] { channel->SendSpecialCommand(5); }));
                channel->Write("LRAMSpace", 0, 1, word);
                channel->Read("LRAMSpace", 0, 1, word, 4);
            }
            else
            {
                outcome = device ? "no channel" : "no device";
                CHECK(driver.Requests() == requests);
                device = GetDevice(); // the failed request must not have been counted
            }
        }
        catch (const ExceptionBase& error)
        {
            outcome = sim::Hex(error.GetErrorNumber()) + ' ' + error.GetMessage();
        }
        catch (const std::bad_alloc&)
        {
            outcome = "bad_alloc";
        }
        outcomes.insert(outcome);
        device.reset();
        CHECK(sim::HeapWatch::Outstanding() == 0);
        if (!sim::HeapWatch::HasFailed())
            break;
    }
    CHECK(Texts(outcomes.begin(), outcomes.end()) ==
          Texts{"27C08 Read to YXRAMSpcace failed.", "27C08 Write to YXRAMSpcace failed.",
                "3C100D GlobalServers DLL could not be obtained: Unknown Error",
                "46F16 No protocol available - SetSettings ignored", "57C08 CommLink not available.",
                "57C08 Setup for debug failed.", "CCommquilloException 0x47C08 1: CommLink not available.", "bad_alloc",
                "done", "link status 1", "link status 3", "link status 5", "no channel", "no device",
                "nothing was thrown"});
}
