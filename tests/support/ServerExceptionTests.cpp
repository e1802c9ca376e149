// Exceptions that come out of the platform's own modules.
#include "Communication/support/Exceptions.h"
#include "Communication/support/GlobalSettings.h"
#include "Communication/support/LogClient.h"
#include "simulator/host-platforms/earlier/EarlierPlatform.h"
#include "tests/harness/Testing.h"

namespace
{

struct ThrowingRig : StrictPlatform, sim::EarlierPlatform
{
    ThrowingRig() { EnableTracing(); }

    // Makes every call that there is into both modules, and gives the text of the exception that comes of it.
    std::string UseBothServers(const std::string& throwingCall, int callsBeforeThrow = 0)
    {
        state.throwingCall = throwingCall;
        state.callsBeforeThrow = callsBeforeThrow;
        try
        {
            std::string value;
            GlobalSettings settings(kPlatformVersionKey);
            settings.set_value("Name", "Value");
            CHECK(settings.try_get_value("Name", value, 0));
            CHECK_FALSE(settings.get_default_value("Name", value));

            LogClient log;
            log.TraceEntry("text", {});
            log.TraceExit("text", "result", {});
            log.Warning("text");
            log.Command("text");
        }
        catch (const sim::PlatformException& error)
        {
            return error.what();
        }
        return "nothing was thrown";
    }

    // The modules that have stayed loaded. It unloads them, so that what comes next starts afresh.
    static std::string TakeKeptModules()
    {
        std::string kept;
        for (const auto& [name, file] : {std::pair("settings", "GlobalServers.dll"), std::pair("log", "LogServer.dll")})
        {
            if (const win32::UniqueModule module{GetModuleHandleA(file)})
                kept += name;
        }
        return kept;
    }
};

} // namespace

TEST_CASE_FIXTURE(ThrowingRig, "a server's exception reaches the caller, and that server's module alone stays loaded")
{
    const std::pair<std::string, int> cases[] = {
        {"settings.factory", 0},
        {"settings.CreateInstance", 0},
        {"settings.Initialize", 0},
        {"settings.SetValue", 0},
        {"settings.GetValue", 0},
        {"settings.GetValue", 1},
        {"settings.GetValueWithArgument", 0},
        {"settings.GetDefaultValue", 0},
        {"settings.GetErrorInfo", 0},
        {"settings.GetErrorInfo", 1},
        {"log.factory", 0},
        {"log.CreateInstance", 0},
        {"log.entry", 0},
        {"log.exit", 0},
        {"log.warning", 0},
        {"log.text", 0},
    };
    for (const auto& [call, callsBefore] : cases)
    {
        CHECK(UseBothServers(call, callsBefore) == call);
        CHECK(TakeKeptModules() == call.substr(0, call.find('.')));
    }
}

TEST_CASE_FIXTURE(ThrowingRig, "an exception from a Release is dropped, and does not end the process")
{
    for (const std::string call : {"settings.factory.Release", "settings.Release", "log.Release"})
    {
        CHECK(UseBothServers(call) == "nothing was thrown");
        CHECK(state.callsBeforeThrow < 0); // it did throw
        CHECK(TakeKeptModules().empty());
    }
}

TEST_CASE_FIXTURE(ThrowingRig, "after the library's own failures no module stays loaded")
{
    for (const char* call : {"settings.factory", "settings.CreateInstance", "log.factory", "log.CreateInstance"})
    {
        state.refusals = {{call, 1}};
        CHECK_THROWS_AS(LogClient(), DllHandlerException);
    }
    state.refusals.clear();

    key.Set("Settings", "PathLogServerDLL", BesideProgram("GlobalServers.dll")); // which lacks the export
    CHECK_THROWS_AS(LogClient(), DllHandlerException);
    key.Set("Settings", "LogActive", 5UL);
    CHECK_THROWS_AS(LogClient(), GlobalSettingsException);
    CHECK(TakeKeptModules().empty());
}

TEST_CASE_FIXTURE(ThrowingRig, "the arguments of a record that the server threw at do not go with the next one")
{
    {
        LogClient log;
        state.throwingCall = "log.entry";
        log.AddArgument("stale");
        CHECK_THROWS_AS(log.TraceEntry("first", {}), sim::PlatformException);
        log.TraceEntry("second", {});
    }
    CHECK(state.records == Texts{"entry|second"});
    CHECK(TakeKeptModules() == "log");
}
