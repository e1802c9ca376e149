// LogServer.dll: keeps what it receives in the platform state, one text for each record.
#include "Communication/support/LogServer.h"
#include "simulator/host-platforms/earlier/ServerModule.h"

#include <span>

namespace
{

void Keep(std::string record, char** arguments = nullptr, unsigned count = 0)
{
    sim::Platform().ThrowIfTold("log." + record.substr(0, record.find('|')));
    if (arguments && count == 0)
        record += " (with an array of no arguments)";
    for (const char* argument : std::span(arguments, count))
        record.append("|").append(argument);
    sim::Platform().records.push_back(std::move(record));
}

class Server final : public LogServer
{
public:
    static constexpr char kName[] = "log";

    void LogEntry(const char* text, char** arguments, unsigned count) override
    {
        Keep(std::string("entry|") + text, arguments, count);
    }

    void LogExit(const char* text, const char* resultText, char** arguments, unsigned count) override
    {
        Keep(std::string("exit|") + text + '|' + resultText, arguments, count);
    }

    void LogText(const char* text) override { Keep(std::string("text|") + text); }
    void LogWarning(const char* text) override { Keep(std::string("warning|") + text); }

    void Release() override
    {
        delete this;
        sim::Platform().Call("log.Release");
    }

private:
    sim::LiveObject m_live;
};

const sim::ServerModule<LogServer, Server> g_module;

} // namespace

extern "C" __declspec(dllexport) ServerFactory* GetLogServerFactoryObject()
{
    return g_module.NewFactory();
}
