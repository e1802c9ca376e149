// The root of every exception that leaves quillo.dll. All of it is inline, so that a host need not link to catch it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// An importance is a plain number; these are the ones that have a name.
struct ImportanceLevel
{
    enum : std::int32_t
    {
        Warning = 0,
        Low = 1,
        High = 2,
        Critical = 3,
    };
};

// An error number packs three parts: the operation that failed, counted anew by each thrower; a code of the throwing
// class; and the reason.
using ErrorOperation = std::uint8_t;
using ErrorClassCode = std::uint8_t;
using ErrorReason = std::int32_t;

constexpr ErrorReason ID_NOT_FOUND = 14;

constexpr std::int32_t PackedErrorNumber(ErrorOperation operation, ErrorClassCode classCode, ErrorReason reason)
{
    return operation << 16 | classCode << 8 | (reason & 0xFF);
}

constexpr ErrorReason ReasonOf(std::int32_t errorNumber)
{
    return errorNumber & 0xFF;
}

class ExceptionBase
{
public:
    ExceptionBase(std::string name, std::string message, std::int32_t importance, std::int32_t errorNumber)
        : m_exceptionName(std::move(name)), m_message(std::move(message)), m_importance(importance),
          m_errorNumber(errorNumber)
    {
    }

    ExceptionBase(std::string name, std::string message, std::int32_t importance, ErrorOperation operation,
                  ErrorClassCode classCode, ErrorReason reason)
        : ExceptionBase(std::move(name), std::move(message), importance,
                        PackedErrorNumber(operation, classCode, reason))
    {
    }

    ExceptionBase(const ExceptionBase&) = default;
    ExceptionBase& operator=(const ExceptionBase&) = default;
    virtual ~ExceptionBase() = default;

    [[nodiscard]] std::string GetName() const { return m_exceptionName; }

    // <windows.h> turns GetMessage into one of the other two names, and may come before or after this header.
#pragma push_macro("GetMessage")
#undef GetMessage
    [[nodiscard]] std::string GetMessage() const
    {
        return m_message;
    }
    [[nodiscard]] std::string GetMessageA() const
    {
        return m_message;
    }
    [[nodiscard]] std::string GetMessageW() const
    {
        return m_message;
    }
#pragma pop_macro("GetMessage")

    void SetMessage(const std::string& message)
    {
        m_message = message;
    }
    [[nodiscard]] std::int32_t GetImportance() const
    {
        return m_importance;
    }
    void SetImportance(std::int32_t importance)
    {
        m_importance = importance;
    }
    [[nodiscard]] std::int32_t GetErrorNumber() const
    {
        return m_errorNumber;
    }

    // The whole exception as one text.
    [[nodiscard]] std::string GetText() const
    {
        constexpr const char* kWords[] = {"Warning", "Low", "High", "Critical"};
        const bool named = m_importance >= ImportanceLevel::Warning && m_importance <= ImportanceLevel::Critical;
        return m_exceptionName + ", ErrorNumber = " + std::to_string(m_errorNumber) +
               ", Importance = " + (named ? kWords[m_importance] : "Unknown") + ".\r\n" + m_message;
    }

protected:
    // For the classes that take the three parts as whole numbers and cut none of them to a byte.
    static constexpr std::int32_t Combine(std::int32_t operation, std::int32_t classCode, ErrorReason reason)
    {
        return operation << 16 | classCode << 8 | reason;
    }

private:
    std::string m_exceptionName;
    std::string m_message;
    std::int32_t m_importance;
    std::int32_t m_errorNumber;
};
