// The entry and exit records of one call.
#pragma once

#include "Communication/support/FormatArgument.h"
#include "Communication/support/LogClient.h"

// Nothing is formatted while tracing is off.
class CallRecord
{
public:
    // An argument that is recorded as a dump of its bytes.
    struct Dump
    {
        const unsigned char* data;
        unsigned length;
    };

    // Writes the entry record. The name has the form "Class::Operation::".
    template <class... Arguments>
    CallRecord(LogClient& log, const char* name, const void* object, const Arguments&... arguments)
        : m_log(log), m_name(name), m_object(object)
    {
        if (m_log.IsActive())
            m_log.TraceEntry(Pend(arguments...), {});
    }

    template <class... Arguments>
    void Exit(bool succeeded, const Arguments&... arguments) const
    {
        if (m_log.IsActive())
            m_log.TraceExit(Pend(arguments...), FormatArgument(succeeded), {});
    }

    // An exception that leaves `work` ends the call in the log, and goes on unchanged.
    template <class Work>
    void Guard(Work work) const
    {
        try
        {
            work();
        }
        catch (...)
        {
            if (m_log.IsActive())
                m_log.Warning("Exception caught");
            Exit(false);
            throw;
        }
    }

private:
    // Hands the arguments to the log client, and returns the text of the record that is to carry them.
    template <class... Arguments>
    [[nodiscard]] std::string Pend(const Arguments&... arguments) const
    {
        (m_log.AddArgument(Text(arguments)), ...);
        return m_name + FormatArgument(m_object);
    }

    // Texts go as they are, everything else with the name of its type.
    static std::string Text(const char* text) { return text; }
    static std::string Text(Dump dump) { return FormatArgument(dump.data, dump.length); }
    template <class Value>
    static std::string Text(Value value)
    {
        return FormatArgument(value);
    }

    LogClient& m_log;
    const char* m_name;
    const void* m_object;
};
