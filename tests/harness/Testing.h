// What all test programs share.
#pragma once

#include "simulator/Simulator.h"
#include "simulator/host-platforms/common/Installation.h"
#include "simulator/host-platforms/common/PlatformState.h"

#include <doctest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using sim::BesideProgram;
using sim::Bytes;
using sim::Fault;
using sim::Noise;
using Texts = std::vector<std::string>;

constexpr unsigned kRight = sim::Adapter::kRight;
constexpr unsigned kLeft = sim::Adapter::kLeft;

template <>
struct doctest::StringMaker<Bytes>
{
    static String convert(const Bytes& bytes) { return sim::Hex(bytes).c_str(); }
};

template <>
struct doctest::StringMaker<Texts>
{
    static String convert(const Texts& texts)
    {
        std::string lines;
        for (const std::string& text : texts)
            lines += "\n\"" + text + '"';
        return lines.c_str();
    }
};

// A simulator that fails the test if it met something that it did not understand, or if a handle is left open.
struct StrictSimulator : sim::Simulator
{
    ~StrictSimulator();
};

// A platform state that starts afresh, and fails the test if one of the platform's objects is not given back.
struct StrictPlatform
{
    StrictPlatform() { state = {}; }
    ~StrictPlatform() { CHECK(state.liveObjects == 0); }

    sim::PlatformState& state = sim::Platform();
};

[[nodiscard]] HMODULE ThisProgram();

// The place of a virtual operation in its table, read from a pointer to it as GCC lays that out.
template <class Member>
[[nodiscard]] std::size_t SlotOf(Member operation)
{
    std::size_t offsetPlusOne = 0;
    std::memcpy(&offsetPlusOne, &operation, sizeof offsetPlusOne);
    return (offsetPlusOne - 1) / sizeof(void*);
}

// Checks that the operations lie side by side in their table, from the given slot on.
template <class... Members>
void CheckSlots(std::size_t slot, Members... operations)
{
    for (const std::size_t found : {SlotOf(operations)...})
        CHECK(found == slot++);
}

// The exception that `call` throws, as "name 0x<error number> <importance>: message". It must be of the given class.
template <class Exception, class Call>
[[nodiscard]] std::string Thrown(Call call)
{
    try
    {
        call();
    }
    catch (const Exception& error)
    {
        return error.GetName() + " 0x" + sim::Hex(error.GetErrorNumber()) + ' ' +
               std::to_string(error.GetImportance()) + ": " + error.GetMessage();
    }
    return "nothing was thrown";
}

// A transcript as a test writes it down: indentation and empty lines do not count, and "0 write 28: 01 | 02" stands
// for the two lines "0 write 28: 01" and "0 write 28: 02".
[[nodiscard]] std::string Traffic(std::string_view text);
[[nodiscard]] int Occurrences(std::string_view text, std::string_view part);
// The lines that hold `part`, each with its line feed.
[[nodiscard]] std::string LinesWith(std::string_view text, std::string_view part);

[[nodiscard]] Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count);
void Place(Bytes& bytes, std::size_t offset, const Bytes& data);

// A buffer whose end touches a page that cannot be accessed, and whose start is watched.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(const Bytes& content);
    explicit GuardedBuffer(std::size_t size) : GuardedBuffer(Bytes(size, 0xCC)) {}
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer();

    [[nodiscard]] std::uint8_t* Data() const { return m_data; }
    [[nodiscard]] Bytes Content() const { return {m_data, m_data + m_size}; }

private:
    std::uint8_t* m_pages;
    std::uint8_t* m_data;
    std::size_t m_size;
};

// A file that exists, with the given content, for the lifetime of the object.
class TemporaryFile
{
public:
    explicit TemporaryFile(std::string path, std::string_view content = {});
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    [[nodiscard]] const char* Path() const { return m_path.c_str(); }
    // Fails the test while somebody holds the file without sharing it.
    [[nodiscard]] std::string Content() const;

private:
    std::string m_path;
};

// Switches the device log on.
struct DeviceLog : TemporaryFile
{
    static constexpr char kPath[] = "C:\\quilloDeviceLog.txt";

    explicit DeviceLog(std::string_view content = {}) : TemporaryFile(kPath, content) {}

    // The texts of the records, each of which must end in CR, LF and NUL. A time stamp becomes "<time>".
    [[nodiscard]] Texts Lines() const;
    // The same without the transfers.
    [[nodiscard]] Texts Commands() const;
};
