#include "Communication/support/LogClient.h"

#include "Communication/support/Exceptions.h"
#include "Communication/support/FormatArgument.h"
#include "simulator/host-platforms/earlier/EarlierPlatform.h"
#include "tests/harness/Testing.h"

namespace
{

struct LogRig : StrictPlatform, sim::EarlierPlatform
{
    LogRig() { EnableTracing(); }

    [[nodiscard]] int Calls(const std::string& name) const
    {
        return static_cast<int>(std::ranges::count(state.calls, name));
    }
};

const std::string kTooLong = "warning|Warning >> Argument too long - argument truncated!";

} // namespace

TEST_CASE("the log server's operations lie in the platform's order")
{
    CheckSlots(0, &LogServer::LogEntry, &LogServer::LogExit, &LogServer::LogText, &LogServer::LogWarning,
               &LogServer::Release);
}

TEST_CASE_FIXTURE(LogRig, "tracing is on only for exactly TRUE together with a path")
{
    CHECK(LogClient().IsActive());
    CHECK(Texts(state.calls.end() - 4, state.calls.end()) ==
          Texts{"settings.Release", "settings.unload", "log.Release", "log.unload"});

    state.calls.clear();
    for (const std::string value : {"true", "TRUE ", "1", ""})
    {
        key.Set("Settings", "LogActive", value);
        CHECK_MESSAGE(!LogClient().IsActive(), value);
    }
    EnableTracing();
    key.Remove("Settings", "PathLogServerDLL");
    CHECK_FALSE(LogClient().IsActive());
    CHECK(Calls("log.load") == 0);

    state.calls.clear();
    key.Remove("Settings", "LogActive");
    CHECK_FALSE(LogClient().IsActive());
    CHECK(Calls("settings.GetValue PathLogServerDLL") == 0);
}

TEST_CASE_FIXTURE(LogRig, "a log server that cannot be had fails the construction, and its module is not kept")
{
    state.refusals = {{"log.factory", 1}};
    CHECK_THROWS_AS(LogClient(), DllHandlerException);
    CHECK(Calls("log.unload") == 1);
}

TEST_CASE_FIXTURE(LogRig, "pending arguments go with the next record, unless it brings its own")
{
    LogClient log;
    log.TraceEntry("none", {});
    log.AddArgument("a");
    log.AddArgument("b");
    log.Warning("not a record that takes them");
    log.TraceExit("pending", "result", {});
    log.AddArgument("dropped");
    log.TraceEntry("own", {"c"});
    log.TraceExit("none again", "result", {});
    CHECK(state.records == Texts{"entry|none", "warning|not a record that takes them", "exit|pending|result|a|b",
                                 "entry|own|c", "exit|none again|result"});
}

TEST_CASE_FIXTURE(LogRig, "what does not fit into a record is cut, after a warning")
{
    LogClient log;
    const std::string argument(255, 'a');
    const std::string text(4095, 't');
    const std::string result(4095, 'r');

    log.TraceExit(text, result, {argument});
    CHECK(state.TakeRecords() == Texts{"exit|" + text + '|' + result + '|' + argument});
    log.TraceExit(text, result + "+", {argument + "+"});
    CHECK(state.TakeRecords() == Texts{kTooLong, kTooLong, "exit|" + text + '|' + result + '|' + argument});
    log.Warning(text + "+");
    CHECK(state.TakeRecords() == Texts{kTooLong, "warning|" + text});

    const std::string fifteen = "entry|e|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x";
    log.TraceEntry("e", LogClient::Arguments(15, "x"));
    log.TraceEntry("e", LogClient::Arguments(16, "x"));
    CHECK(state.TakeRecords() ==
          Texts{fifteen, "warning|Warning >> Too many arguments - argument list truncated!", fifteen});
}

TEST_CASE_FIXTURE(LogRig, "commands switch tracing, and a failed enable can be tried again")
{
    key.Set("Settings", "LogActive", "FALSE");
    LogClient log;
    log.AddArgument("kept while off");
    log.TraceEntry("unseen", {});
    log.Warning("unseen");
    log.Command("unseen");

    state.refusals = {{"log.CreateInstance", 1}};
    CHECK_THROWS_AS(log.Command("logclient.logging.enable"), DllHandlerException);
    CHECK_FALSE(log.IsActive());

    state.refusals.clear();
    state.calls.clear();
    log.Command("logclient.logging.enable");
    log.Command("free text");
    log.TraceEntry("seen", {});
    log.Command("logclient.logging.disable");
    log.Command("unseen");
    log.Command("logclient.logging.enable");
    CHECK(Calls("log.CreateInstance") == 1);

    key.Remove("Settings", "PathLogServerDLL");
    log.Command("logclient.logging.enable");
    CHECK_FALSE(log.IsActive());
    CHECK(state.records == Texts{"text|logclient.logging.enable", "text|free text", "entry|seen|kept while off",
                                 "text|logclient.logging.enable"});
}

TEST_CASE("an argument is written with the name of its type")
{
    const Bytes zeros(40);
    const Bytes bytes{0x00, 0x05, 0xAB};
    const std::pair<std::string, std::string> cases[] = {
        {FormatArgument(short{-5}), "short:-5"},
        {FormatArgument(std::uint16_t{65535}), "unsigned short:65535"},
        {FormatArgument(-7), "int:-7"},
        {FormatArgument(4294967295U), "unsigned int:4294967295"},
        {FormatArgument(-8L), "long:-8"},
        {FormatArgument(16UL), "unsigned long:16"},
        {FormatArgument(1.5F), "float:1.50000"},
        {FormatArgument(100000.0), "double:100000."},
        {FormatArgument(false), "bool:false"},
        {FormatArgument('A'), "char:A"},
        {FormatArgument('\0'), "char:"},
        {FormatArgument(std::uint8_t{65}), "unsigned char:'\\65'"},
        {FormatArgument(bytes.data(), 3), "unsigned char*: 00 0x5 0xab "},
        {FormatArgument(bytes.data(), 0), "unsigned char*: "},
        {FormatArgument(reinterpret_cast<const void*>(0xABCDEF)),
         sizeof(void*) == 4 ? "ptr:00ABCDEF" : "ptr:0000000000ABCDEF"},
    };
    for (const auto& [formatted, expected] : cases)
        CHECK(formatted == expected);
    CHECK(Occurrences(FormatArgument(zeros.data(), 40), "00 ") == 32);
}
