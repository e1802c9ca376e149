// The platform's log server, as its module hands it out.
#pragma once

// The order of the operations is the binary interface. The server copies what it keeps before it returns. A record
// without arguments has a NULL array.
class LogServer
{
public:
    virtual void LogEntry(const char* text, char** arguments, unsigned count) = 0;
    virtual void LogExit(const char* text, const char* resultText, char** arguments, unsigned count) = 0;
    virtual void LogText(const char* text) = 0;
    virtual void LogWarning(const char* text) = 0;
    virtual void Release() = 0;

protected:
    ~LogServer() = default;
};
