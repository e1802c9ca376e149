#include "Communication/device/AdapterMutex.h"

namespace
{

constexpr char kMutexName[] = "VantorquilloMastersInterSynchronization";
constexpr DWORD kWaitMs = 5000;

} // namespace

win32::UniqueHandle OpenAdapterMutex() noexcept
{
    return win32::UniqueHandle(CreateMutexA(nullptr, FALSE, kMutexName));
}

MutexGuard::MutexGuard(HANDLE handle) noexcept : m_handle(handle)
{
    if (!m_handle)
        return;

    const DWORD result = WaitForSingleObject(m_handle, kWaitMs);
    m_locked = result == WAIT_OBJECT_0;

    // The last owner died in the middle of an operation, so this one fails. Windows has made this thread the owner
    // all the same, and keeping the mutex would lock every other process out.
    if (result == WAIT_ABANDONED)
        ReleaseMutex(m_handle);
}

MutexGuard::~MutexGuard()
{
    if (m_locked)
        ReleaseMutex(m_handle);
}
