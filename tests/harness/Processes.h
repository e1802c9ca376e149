// Other processes, the mutex that is shared with them, and this process's handles and heap.
#pragma once

#include "Communication/win32/Handle.h"
#include "simulator/process/ImportRedirect.h"

#include <string>

inline constexpr char kMutexName[] = "VantorquilloMastersInterSynchronization";

// Is ended, if it still runs, with the object.
class ChildProcess
{
public:
    explicit ChildProcess(std::string commandLine);
    ~ChildProcess();

    // The exit code.
    [[nodiscard]] DWORD Wait() const;

private:
    win32::UniqueHandle m_process;
};

// Another process, which holds the adapter mutex from the end of the constructor on.
class MutexHolder
{
public:
    MutexHolder();

    void Release() const;

private:
    win32::UniqueHandle m_held;
    win32::UniqueHandle m_release;
    ChildProcess m_process;
};

// Spares a test the wait for a mutex that stays taken: the module's waits are real, but do not block.
class Impatience
{
public:
    explicit Impatience(HMODULE module);

    // How long the module last asked to wait.
    [[nodiscard]] static DWORD LastTimeout();

private:
    sim::ImportRedirect m_redirect;
};

// Under Wine everybody is an administrator. This refuses the module a registry key that it opens for more than reading.
class OrdinaryUser
{
public:
    explicit OrdinaryUser(HMODULE module);

private:
    sim::ImportRedirect m_redirect;
};

// A thread may take its own mutex again and again, so taking it proves nothing; being refused a release does.
[[nodiscard]] bool ThisThreadHoldsMutex();

// Kernel objects of every kind, registry keys included.
[[nodiscard]] int CountHandles();

// The bytes in use on the heap of the C runtime, which all modules here share.
[[nodiscard]] std::size_t CountHeapBytes();
