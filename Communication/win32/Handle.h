// Owners of kernel handles.
#pragma once

#include <windows.h>

#include <memory>

namespace win32
{

struct HandleCloser
{
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};

// For the functions that fail with NULL: mutexes, events, processes.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// For CreateFile, which fails with INVALID_HANDLE_VALUE.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle) noexcept : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}

    [[nodiscard]] bool IsOpen() const noexcept { return m_handle != nullptr; }
    [[nodiscard]] HANDLE Get() const noexcept { return IsOpen() ? m_handle.get() : INVALID_HANDLE_VALUE; }
    void Close() noexcept { m_handle.reset(); }

private:
    UniqueHandle m_handle;
};

} // namespace win32
