// Writes one object's call records to the platform's log server, if the settings switch tracing on.
#pragma once

#include "Communication/support/DllHandler.h"
#include "Communication/support/LogServer.h"
#include "Communication/support/ServerFactory.h"

#include <array>
#include <list>
#include <string>
#include <utility>

// Writing a record is inline, because a host that does not link against the library does it too, through
// HICommProtocol::get_ProtocolID. What is too long for a record is cut, after a warning.
class LogClient
{
public:
    using Arguments = std::list<std::string>;

    // Throws when the settings cannot be read, or name a log server that cannot be loaded.
    LogClient();
    LogClient(const LogClient&) = delete;
    LogClient& operator=(const LogClient&) = delete;
    virtual ~LogClient();

    [[nodiscard]] bool IsActive() const { return m_active; }

    // For the next record that is written without arguments of its own.
    void AddArgument(const std::string& argument) { m_pendingArguments.push_back(argument); }

    void TraceEntry(const std::string& text, const Arguments& arguments)
    {
        Trace(arguments, [&](char** texts, unsigned count) {
            m_dllHandler->Call(&LogServer::LogEntry, m_server, CopyText(text, m_textBuffer), texts, count);
        });
    }

    void TraceExit(const std::string& text, const std::string& resultText, const Arguments& arguments)
    {
        Trace(arguments, [&](char** texts, unsigned count) {
            const char* result = CopyText(resultText, m_resultBuffer); // first: its warning would overwrite the text
            m_dllHandler->Call(&LogServer::LogExit, m_server, CopyText(text, m_textBuffer), result, texts, count);
        });
    }

    void Warning(const std::string& text)
    {
        if (m_active)
            m_dllHandler->Call(&LogServer::LogWarning, m_server, CopyText(text, m_textBuffer));
    }

    // Writes a free text. "logclient.logging.enable" and "logclient.logging.disable" switch tracing first.
    void Command(const std::string& text);

private:
    static constexpr unsigned m_maxArguments = 15;
    static constexpr unsigned m_argumentSize = 256;
    static constexpr unsigned m_textSize = 4096;

    void LoadServer(const std::string& path);

    template <class Write>
    void Trace(const Arguments& arguments, Write write)
    {
        if (!m_active)
            return;

        // Taken first, so that they do not end up in the next record if the server throws.
        const Arguments pending = std::exchange(m_pendingArguments, {});
        const Arguments& source = arguments.empty() ? pending : arguments;
        write(source.empty() ? nullptr : CopyArguments(source),
              source.size() < m_maxArguments ? static_cast<unsigned>(source.size()) : m_maxArguments);
    }

    template <std::size_t Size>
    char* CopyText(const std::string& text, std::array<char, Size>& buffer)
    {
        if (text.size() >= Size)
            Warning("Warning >> Argument too long - argument truncated!");
        buffer[text.copy(buffer.data(), Size - 1)] = '\0';
        return buffer.data();
    }

    char** CopyArguments(const Arguments& arguments)
    {
        auto argument = arguments.begin();
        for (unsigned i = 0; i < m_maxArguments && argument != arguments.end(); ++i)
            m_argumentBuffers[i] = CopyText(*argument++, m_argumentStorage[i]);
        if (argument != arguments.end())
            Warning("Warning >> Too many arguments - argument list truncated!");
        return m_argumentBuffers.data();
    }

    std::unique_ptr<DllHandler> m_dllHandler;
    bool m_active = false;
    ServerPtr<LogServer> m_server; // after its module, so that it goes first
    Arguments m_pendingArguments;
    std::array<char*, m_maxArguments> m_argumentBuffers{};
    std::array<std::array<char, m_argumentSize>, m_maxArguments> m_argumentStorage{};
    std::array<char, m_textSize> m_textBuffer{};
    std::array<char, m_textSize> m_resultBuffer{};
};
