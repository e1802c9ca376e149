#include "tests/harness/Processes.h"

#include "tests/harness/Testing.h"

#include <malloc.h>

namespace
{

constexpr DWORD kPatienceMs = 300'000;

DWORD g_lastTimeout = 0;

DWORD WINAPI WaitWithoutBlocking(HANDLE handle, DWORD timeout)
{
    g_lastTimeout = timeout;
    return WaitForSingleObject(handle, 0);
}

LSTATUS WINAPI OpenForReadingOnly(HKEY parent, LPCSTR path, DWORD options, REGSAM access, HKEY* key)
{
    // Looked up rather than imported, because the module may be this program.
    auto* const open = win32::FindExport<decltype(RegOpenKeyExA)>(GetModuleHandleA("advapi32"), "RegOpenKeyExA");
    return (access & ~KEY_READ) != 0 ? ERROR_ACCESS_DENIED : open(parent, path, options, access, key);
}

} // namespace

ChildProcess::ChildProcess(std::string commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    REQUIRE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, BesideProgram("").c_str(),
                           &startup, &started));
    m_process.reset(started.hProcess);
    const win32::UniqueHandle thread(started.hThread);
}

DWORD ChildProcess::Wait() const
{
    DWORD code = 0;
    REQUIRE(WaitForSingleObject(m_process.get(), kPatienceMs) == WAIT_OBJECT_0);
    REQUIRE(GetExitCodeProcess(m_process.get(), &code));
    return code;
}

ChildProcess::~ChildProcess()
{
    TerminateProcess(m_process.get(), 1);
    WaitForSingleObject(m_process.get(), kPatienceMs);
}

MutexHolder::MutexHolder()
    : m_held(CreateEventA(nullptr, FALSE, FALSE, "QuilloTestMutexHeld")),
      m_release(CreateEventA(nullptr, FALSE, FALSE, "QuilloTestMutexRelease")),
      m_process(std::string("MutexHolder.exe ") + kMutexName + " QuilloTestMutexHeld QuilloTestMutexRelease")
{
    REQUIRE(WaitForSingleObject(m_held.get(), kPatienceMs) == WAIT_OBJECT_0);
}

void MutexHolder::Release() const
{
    SetEvent(m_release.get());
    CHECK(m_process.Wait() == 0);
}

Impatience::Impatience(HMODULE module) : m_redirect(module, "WaitForSingleObject", WaitWithoutBlocking)
{
    g_lastTimeout = 0;
}

DWORD Impatience::LastTimeout()
{
    return g_lastTimeout;
}

OrdinaryUser::OrdinaryUser(HMODULE module) : m_redirect(module, "RegOpenKeyExA", OpenForReadingOnly) {}

bool ThisThreadHoldsMutex()
{
    const win32::UniqueHandle mutex(CreateMutexA(nullptr, FALSE, kMutexName));
    return ReleaseMutex(mutex.get());
}

int CountHandles()
{
    // The C++ runtime opens a handle of its own the first time that it looks at its exception state.
    std::ignore = std::current_exception();

    // Handles are handed out from the bottom, in steps of four. Wine's GetProcessHandleCount always answers 0.
    constexpr ULONG_PTR kLongestGap = 16 * 4;
    int count = 0;
    for (ULONG_PTR handle = 4, last = 0; handle - last <= kLongestGap; handle += 4)
    {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags))
        {
            ++count;
            last = handle;
        }
    }
    return count;
}

std::size_t CountHeapBytes()
{
    std::size_t bytes = 0;
    _HEAPINFO block{};
    int status = _HEAPOK;
    while ((status = _heapwalk(&block)) == _HEAPOK)
        bytes += block._useflag == _USEDENTRY ? block._size : 0;
    REQUIRE(status == _HEAPEND);
    return bytes;
}
