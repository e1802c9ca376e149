// The state that the stand-in libraries of the host platforms share with the program that loaded them. It lives in a
// library of its own, so that it outlasts their loading and unloading.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sim
{

// All inline, so that its type and its destructor lie in the stand-in library that throws it.
struct PlatformException : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct PlatformState
{
    // Records a call, and gives what it is to fail with, or 0.
    long Call(const std::string& name, const std::string& arguments = {})
    {
        calls.push_back(arguments.empty() ? name : name + ' ' + arguments);
        ThrowIfTold(name);
        const auto refusal = refusals.find(name);
        return refusal != refusals.end() ? refusal->second : 0;
    }

    void ThrowIfTold(const std::string& name)
    {
        if (name == throwingCall && callsBeforeThrow-- == 0)
            throw PlatformException(name);
    }

    [[nodiscard]] std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }
    [[nodiscard]] std::vector<std::string> TakeRecords() { return std::exchange(records, {}); }

    std::vector<std::string> calls;
    std::map<std::string, long> refusals; // by the name of the call
    std::vector<std::string> records;     // what the log server received, its parts separated by '|'
    std::string throwingCall;             // throws once, after so many calls of that name have passed
    int callsBeforeThrow = 0;
    int liveObjects = 0;
    int textsHandedOut = 0; // BSTRs, for the caller to free
};

[[nodiscard]] PlatformState& Platform();

// A member that counts its owner among the platform's live objects.
struct LiveObject
{
    LiveObject() { ++Platform().liveObjects; }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
    ~LiveObject() { --Platform().liveObjects; }
};

} // namespace sim
