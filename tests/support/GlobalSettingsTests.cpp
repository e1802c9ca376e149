#include "Communication/support/GlobalSettings.h"

#include "Communication/support/Exceptions.h"
#include "Communication/support/FileWithStreaming.h"
#include "simulator/host-platforms/earlier/EarlierPlatform.h"
#include "tests/harness/Processes.h"
#include "tests/harness/Testing.h"
#include "tests/support/SystemText.h"

#include <list>

namespace
{

constexpr char kVantor[] = R"(Software\Kelvorn\Vantor)";

struct SettingsRig : StrictPlatform, sim::EarlierPlatform
{
    template <class Exception = GlobalSettingsException>
    std::string FailureOf(const char* name)
    {
        std::string result;
        return Thrown<Exception>([&] { std::ignore = settings.get_value(name, result); });
    }

    GlobalSettings settings{R"(Software\Kelvorn\Vantor\1.9.19)"};
};

// Makes a registry function fail.
template <class Function>
struct Deny;

template <class... Arguments>
struct Deny<LSTATUS WINAPI(Arguments...)> : sim::ImportRedirect
{
    explicit Deny(const char* name) : ImportRedirect(ThisProgram(), name, Denied) {}

    static LSTATUS WINAPI Denied(Arguments... /*arguments*/) { return ERROR_ACCESS_DENIED; }
};

std::string DetectedVersion()
{
    return GlobalSettings("").get_value("Version");
}

std::string SelfTestReport(bool passes)
{
    const TemporaryFile file("C:\\report.txt");
    FileWithStreaming out(file.Path());
    CHECK(GlobalSettings::test_class(out) == passes);
    return file.Content();
}

} // namespace

// An assignment would unload the module before its server is released.
static_assert(!std::is_move_assignable_v<GlobalSettings> && !std::is_move_constructible_v<GlobalSettings>);

TEST_CASE("the settings server's operations lie in the platform's order")
{
    using Server = GlobalSettingsServer;
    CheckSlots(0, &Server::GetErrorInfo, &Server::Initialize, &Server::Release, &Server::SetValue, &Server::GetValue,
               &Server::GetValueWithArgument, &Server::GetDefaultValue);
}

TEST_CASE_FIXTURE(SettingsRig, "the server is loaded on first use, once, and released before its module goes")
{
    {
        GlobalSettings local(R"(Software\Kelvorn\Vantor\1.9.19)");
        CHECK(state.calls.empty());

        std::string result = "untouched";
        local.set_value("Empty", "");
        CHECK(local.try_get_value("Empty", result, 7));
        CHECK(result.empty());
        CHECK(local.get_default_value("Version") == "1.9.19");
    }
    CHECK(state.calls == Texts{"settings.load", "settings.factory", "settings.CreateInstance",
                               "settings.factory.Release", R"(settings.Initialize Software\Kelvorn\Vantor\1.9.19)",
                               "settings.SetValue Empty", "settings.GetValueWithArgument Empty 7",
                               "settings.GetValueWithArgument Empty 7", "settings.GetDefaultValue Version",
                               "settings.GetDefaultValue Version", "settings.Release", "settings.unload"});
}

TEST_CASE_FIXTURE(SettingsRig, "only a name that the server does not know reads as false")
{
    key.Set("Settings", "Broken", 0x7F000E0FUL);
    key.Set("Settings", "Silent", 0UL);

    std::string result = "untouched";
    CHECK_FALSE(settings.get_value("Unknown", result));
    CHECK_FALSE(settings.get_default_value("LogActive", result));
    CHECK_FALSE(settings.try_get_value("Broken", result, 0));
    CHECK(result == "untouched");

    CHECK(Thrown<GlobalSettingsException>([&] { std::ignore = settings.get_value("Unknown"); }) ==
          "GlobalSettingsException 0x10E 1: Error from GlobalServers: cannot read Unknown");
    CHECK(FailureOf("Broken") == "GlobalSettingsException 0x7F000E0F 1: Error from GlobalServers: cannot read Broken");
    CHECK(FailureOf("Silent") ==
          "GlobalSettingsException 0x3D1008 1: "
          "Error information could not be obtained from the GlobalSettingsServer: Unknown Error");
}

TEST_CASE_FIXTURE(SettingsRig, "a failed load leaks no key, and the next use takes up where it stopped")
{
    const std::string registryProblem = "GlobalSettingsException 0x3C1006 3: Registry problems: ";
    {
        const Deny<decltype(RegOpenKeyExA)> denied("RegOpenKeyExA");
        CHECK(FailureOf("Version") == registryProblem + "Insufficient Access Rights or Corrupted Vantor Installation");
    }
    {
        const Deny<decltype(RegCloseKey)> denied("RegCloseKey");
        CHECK(FailureOf("Version") ==
              registryProblem + "Unknown Error or Insufficient Access Rights or Corrupted Vantor Installation");
    }

    key.Remove("", "PathGlobalServersDLL");
    const int handles = CountHandles();
    CHECK(FailureOf("Version") ==
          registryProblem + "The key PathGlobalServersDLL was not found - Corrupted or Old Vantor Installation");
    CHECK(CountHandles() == handles);

    key.Set("", "PathGlobalServersDLL", "C:\\nowhere.dll");
    CHECK(FailureOf<DllHandlerException>("Version").starts_with("DllHandlerException 0x8100B"));

    key.Set("", "PathGlobalServersDLL", BesideProgram("GlobalServers.dll"));
    state.refusals = {{"settings.factory", 1}};
    CHECK(FailureOf<DllHandlerException>("Version").starts_with("DllHandlerException 0x61004"));

    state.refusals.clear();
    key.Remove("", "PathGlobalServersDLL");
    CHECK(settings.get_value("Version") == "1.9.19");
}

TEST_CASE("a version name is read as far as it makes sense")
{
    const std::pair<std::string, VersionValue> cases[] = {
        {"1.9.19", 0x01091300},  {"1.10.2", 0x010A0200},  {"1.0.5", 0x01000000}, {"1.9.300", 0x01090000},
        {"1.2.3.4", 0x01020300}, {"1.256.1", 0x01000000}, {"300.1.1", 0},        {"1.9", 0},
        {"1.9.190000", 0},       {"1.200", 0x01C8C800},   {"1.-1.x", 0x01FF0000}};
    for (const auto& [name, expected] : cases)
    {
        VersionValue value = 0xFFFFFFFF;
        ParseVersion(name, value);
        CHECK(value == expected);
    }
}

TEST_CASE_FIXTURE(StrictPlatform, "an empty key path stands for the newest plain version that begins with 1")
{
    const std::pair<Texts, std::string> cases[] = {
        {{"1.10.2", "1.9.19", "1.9.19x", "2.0.1"}, "1.10.2"},
        {{"1.9.19", "1.9.20b"}, "1.9.19"},
        {{"1.9.19", "10.2.3"}, "10.2.3"},
        {{"1.0.5", "1.0.7"}, "1.0.7"}, // equal in value
        {{"1.9"}, "1.9"},
    };
    for (const auto& [versions, newest] : cases)
    {
        const sim::ScratchKey vantor(HKEY_LOCAL_MACHINE, kVantor);
        const std::list<sim::EarlierPlatform> installed(versions.begin(), versions.end());
        CHECK(DetectedVersion() == newest);
    }
}

TEST_CASE_FIXTURE(SettingsRig, "finding the version and the server takes no administrator")
{
    const OrdinaryUser user(ThisProgram());
    CHECK(DetectedVersion() == "1.9.19");
}

TEST_CASE("a failed version detection says which step failed, in the words of that step's error")
{
    const auto failure = [] { return Thrown<GlobalSettingsException>(DetectedVersion); };
    const std::string low = "GlobalSettingsException 0x3E1006 1: ";
    const std::string denied = SystemText(ERROR_ACCESS_DENIED);

    const sim::ScratchKey vantor(HKEY_LOCAL_MACHINE, kVantor);
    CHECK(failure() ==
          low + "Error in RegOpenKeyEx - could not open key: " + kVantor + SystemText(ERROR_FILE_NOT_FOUND));

    const sim::EarlierPlatform installed("1.x");
    const int handles = CountHandles();
    CHECK(failure() == std::string("GlobalSettingsException 0x3E1008 1: No vantor 1 versions detected: ") + kVantor);
    {
        const Deny<decltype(RegQueryInfoKeyA)> redirect("RegQueryInfoKeyA");
        CHECK(failure() == low + "Error in RegQueryInfoKey - could not obtain key info: " + kVantor + denied);
    }
    const Deny<decltype(RegEnumKeyExA)> enumeration("RegEnumKeyExA");
    CHECK(failure() == low + "Error in RegEnumKey - could not obtain sub-key on key: " + kVantor + denied);
    CHECK(CountHandles() == handles);

    const Deny<decltype(RegCloseKey)> closing("RegCloseKey");
    CHECK(failure() == "GlobalSettingsException 0x3E1006 3: Registry problems: Unknown Error or Insufficient Access "
                       "Rights or Corrupted Vantor Installation" +
                           denied);
}

TEST_CASE_FIXTURE(SettingsRig, "the class's own test reports every step")
{
    CHECK(SelfTestReport(true) == "GlobalSettings::test_class() started!\r\n"
                                  "\tConstructing GlobalSettings object\r\n"
                                  "\tget_default_value(Version) query\r\n"
                                  "\t\tget_default_value(Version) returned: 1.9.19\r\n"
                                  "\tget_value(Version,result) query\r\n"
                                  "\t\tget_value(Version,result) returned: 1.9.19\r\n"
                                  "\tset_value(testkey,testvalue)\r\n"
                                  "\tget_default_value(testkey,testvalue) query on non-existent key\r\n"
                                  "\tget_value(testkey,result) query\r\n"
                                  "\t\tget_value(testkey,result) returned: testvalue\r\n"
                                  "\tget_value(notakey) query on non-existent key\r\n"
                                  "\tget_value(notakey) failed with ID_NOT_FOUND\r\n"
                                  "\tDestroy GlobalSettings object and unload the server\r\n"
                                  "GlobalSettings::test_class() ended!\r\n");
}

TEST_CASE_FIXTURE(SettingsRig, "the class's own test notices a platform that misbehaves")
{
    state.refusals = {{"settings.SetValue", 1}};
    key.Set("Settings", "notakey", 5UL);
    CHECK(LinesWith(SelfTestReport(false), "ERROR") ==
          "ERROR: get_value could not lookup the key\r\n"
          "ERROR: get_value(notakey) should have failed with ID_NOT_FOUND\r\n");

    key.Set("Defaults", "testkey", "there");
    key.Set("Settings", "notakey", "there");
    CHECK(LinesWith(SelfTestReport(false), "ERROR") ==
          "ERROR: get_default_value should fail to lookup the key testkey\r\n"
          "ERROR: get_value(notakey) should have failed\r\n");

    key.Remove("Defaults", "Version");
    CHECK(SelfTestReport(false).ends_with("\tget_default_value(Version) query\r\n"
                                          "ERROR: Unhandled exception in GlobalSettings::test_class()\r\n"
                                          "GlobalSettings::test_class() ended!\r\n"));
}
