#include "Communication/support/LogClient.h"

#include "Communication/support/GlobalSettings.h"

namespace
{

constexpr char kServerPathSetting[] = "PathLogServerDLL";

} // namespace

LogClient::LogClient()
{
    GlobalSettings settings(kPlatformVersionKey);
    std::string active;
    std::string path;
    if (settings.get_value("LogActive", active) && settings.get_value(kServerPathSetting, path) && active == "TRUE")
    {
        LoadServer(path);
        m_active = true;
    }
}

LogClient::~LogClient() = default;

// All or nothing, so that a later attempt starts afresh.
void LogClient::LoadServer(const std::string& path)
{
    auto module = std::make_unique<DllHandler>(path);
    m_server.reset(static_cast<LogServer*>(module->GetFactoryObject("GetLogServerFactoryObject")));
    m_dllHandler = std::move(module);
}

void LogClient::Command(const std::string& text)
{
    if (text == "logclient.logging.enable")
    {
        GlobalSettings settings(kPlatformVersionKey);
        std::string path;
        const bool found = settings.get_value(kServerPathSetting, path);
        if (found && !m_server)
            LoadServer(path);
        m_active = found;
    }
    else if (text == "logclient.logging.disable")
    {
        m_active = false;
    }

    if (m_active)
        m_dllHandler->Call(&LogServer::LogText, m_server, CopyText(text, m_textBuffer));
}
