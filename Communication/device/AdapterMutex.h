// The named mutex that gives one operation at a time, of either library in any process, the adapter to itself.
#pragma once

#include "Communication/win32/Handle.h"

// Creates the mutex or opens the existing one. NULL on failure, which no MutexGuard can lock.
[[nodiscard]] win32::UniqueHandle OpenAdapterMutex() noexcept;

// Waits up to five seconds for the mutex and, if it got it, holds it until the end of the scope.
class MutexGuard
{
public:
    explicit MutexGuard(HANDLE handle) noexcept;
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;
    virtual ~MutexGuard();

    [[nodiscard]] bool IsLocked() const noexcept { return m_locked; }

private:
    HANDLE m_handle;
    bool m_locked = false;
};
