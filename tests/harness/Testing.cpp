#include "tests/harness/Testing.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace
{

constexpr std::size_t kPageSize = 0x1000;
constexpr std::size_t kWatchedBytes = 64;
constexpr std::uint8_t kUntouched = 0x5A;

Texts Split(std::string_view text, std::string_view separator)
{
    Texts parts;
    for (std::size_t end = 0; (end = text.find(separator)) != std::string_view::npos;)
    {
        parts.emplace_back(text.substr(0, end));
        text.remove_prefix(end + separator.size());
    }
    parts.emplace_back(text);
    return parts;
}

} // namespace

StrictSimulator::~StrictSimulator()
{
    CHECK(violations == Texts{});
    CHECK(OpenHandles() == 0);
}

HMODULE ThisProgram()
{
    return GetModuleHandleA(nullptr);
}

std::string Traffic(std::string_view text)
{
    std::string lines;
    for (std::string line : Split(text, "\n"))
    {
        line.erase(0, line.find_first_not_of(' '));
        if (line.empty())
            continue;

        const std::size_t colon = line.find(": ");
        const std::string prefix = line.substr(0, colon == std::string::npos ? 0 : colon + 2);
        for (const std::string& item : Split(std::string_view(line).substr(prefix.size()), " | "))
            lines.append(prefix).append(item).append("\n");
    }
    return lines;
}

int Occurrences(std::string_view text, std::string_view part)
{
    return static_cast<int>(Split(text, part).size()) - 1;
}

std::string LinesWith(std::string_view text, std::string_view part)
{
    std::string lines;
    for (const std::string& line : Split(text, "\n"))
    {
        if (line.find(part) != std::string::npos)
            lines += line + '\n';
    }
    return lines;
}

Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count)
{
    const sim::ByteView part = sim::ByteView(bytes).subspan(offset, count);
    return {part.begin(), part.end()};
}

void Place(Bytes& bytes, std::size_t offset, const Bytes& data)
{
    std::ranges::copy(data, sim::ByteBuffer(bytes).subspan(offset, data.size()).begin());
}

GuardedBuffer::GuardedBuffer(const Bytes& content) : m_size(content.size())
{
    const std::size_t usable = (kWatchedBytes + m_size + kPageSize - 1) / kPageSize * kPageSize;
    m_pages = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, usable + kPageSize, MEM_RESERVE, PAGE_NOACCESS));
    REQUIRE(VirtualAlloc(m_pages, usable, MEM_COMMIT, PAGE_READWRITE));
    m_data = m_pages + usable - m_size;
    std::fill(m_data - kWatchedBytes, m_data, kUntouched);
    std::ranges::copy(content, m_data);
}

GuardedBuffer::~GuardedBuffer()
{
    CHECK(Bytes(m_data - kWatchedBytes, m_data) == Bytes(kWatchedBytes, kUntouched));
    VirtualFree(m_pages, 0, MEM_RELEASE);
}

TemporaryFile::TemporaryFile(std::string path, std::string_view content) : m_path(std::move(path))
{
    REQUIRE((std::ofstream(m_path, std::ios::binary) << content).good());
}

TemporaryFile::~TemporaryFile()
{
    CHECK_MESSAGE(DeleteFileA(Path()), "somebody still holds ", m_path);
}

std::string TemporaryFile::Content() const
{
    const std::ifstream file(m_path, std::ios::binary);
    REQUIRE(file.is_open());
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

Texts DeviceLog::Lines() const
{
    Texts lines = Split(Content(), std::string_view("\r\n\0", 3));
    CHECK(lines.back().empty());
    lines.pop_back();

    const std::regex stamp(R"(^[0-2]\d:[0-5]\d:[0-5]\d:(0|[1-9]\d{0,2}) )");
    for (std::string& line : lines)
        line = std::regex_replace(line, stamp, "<time> ");
    return lines;
}

Texts DeviceLog::Commands() const
{
    Texts lines = Lines();
    std::erase_if(lines,
                  [](const std::string& line) { return line.starts_with("\t\t->") || line.starts_with("\t\t<-"); });
    return lines;
}
