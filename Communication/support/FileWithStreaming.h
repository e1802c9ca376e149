// A write-only file with stream-style writers, for reports.
#pragma once

#include "Communication/win32/Handle.h"

#include <string>
#include <string_view>

// It reports no failure: what cannot be written is lost.
class FileWithStreaming
{
public:
    // Writes from the first byte on. What an existing file holds beyond the bytes written stays.
    explicit FileWithStreaming(const char* path) noexcept;
    virtual ~FileWithStreaming() = default;

    // Appends to the file.
    void Open(const char* path) noexcept;
    void Close() noexcept { m_file.Close(); }
    [[nodiscard]] bool IsOpen() const noexcept { return m_file.IsOpen(); }

    friend FileWithStreaming& operator<<(FileWithStreaming& stream, const char* text) { return stream.Write(text); }
    friend FileWithStreaming& operator<<(FileWithStreaming& stream, const std::string& text)
    {
        return stream.Write(text);
    }
    friend FileWithStreaming& operator<<(FileWithStreaming& stream, unsigned long value)
    {
        return stream.Write(std::to_string(value));
    }

private:
    FileWithStreaming& Write(std::string_view text) noexcept;

    win32::FileHandle m_file;
};
