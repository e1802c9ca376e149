#include "Communication/support/FileWithStreaming.h"

namespace
{

win32::FileHandle OpenOrCreate(const char* path, DWORD disposition) noexcept
{
    const auto attempt = [path](DWORD how) {
        return win32::FileHandle(
            CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, how, 0, nullptr));
    };
    win32::FileHandle file = attempt(disposition);
    return file.IsOpen() ? std::move(file) : attempt(CREATE_NEW);
}

} // namespace

FileWithStreaming::FileWithStreaming(const char* path) noexcept : m_file(OpenOrCreate(path, OPEN_ALWAYS)) {}

void FileWithStreaming::Open(const char* path) noexcept
{
    m_file = OpenOrCreate(path, OPEN_EXISTING);
    if (IsOpen())
        SetFilePointer(m_file.Get(), 0, nullptr, FILE_END);
}

FileWithStreaming& FileWithStreaming::Write(std::string_view text) noexcept
{
    DWORD written = 0;
    if (IsOpen())
        WriteFile(m_file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return *this;
}
