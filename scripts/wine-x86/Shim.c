// Preloaded into the emulated 32-bit Wine, to bridge two gaps of qemu-user 7.2. It includes nothing, so that no 32-bit
// C headers have to be installed.

// The numbers of Linux on i386.
enum
{
    SYS_MUNMAP = 91,
    SYS_MMAP2 = 192,
    EEXIST = 17,
    EINVAL = 22,
    SIGSEGV = 11,
    SA_SIGINFO = 4,
    MAP_FIXED = 0x10,
    MAP_NORESERVE = 0x4000,
    MAP_FIXED_NOREPLACE = 0x100000,
};

#define MAP_FAILED ((void*)-1)

static const unsigned kPageSize = 0x1000;
static const unsigned kUserSpaceEnd = 0x7FFE0000;
static const unsigned kAddressSpaceEnd = 0xFFFF0000;
static const int kTrapNumberInContext = 17; // counted in words
static const int kPageFaultTrap = 14;

typedef void (*SignalHandler)(int signal, void* info, void* context);

struct SignalAction
{
    SignalHandler handler;
    unsigned mask[32];
    int flags;
    void* restorer;
};

long syscall(long number, ...);
// NOLINTBEGIN(bugprone-reserved-identifier): these are the C library's own
int* __errno_location(void);
int __sigaction(int signal, const struct SignalAction* action, struct SignalAction* previous);
// NOLINTEND(bugprone-reserved-identifier)

static void* Refuse(int error)
{
    *__errno_location() = error;
    return MAP_FAILED;
}

// qemu treats MAP_FIXED_NOREPLACE as a hint, which makes Wine probe the upper 2 GiB for 40 seconds.
void* mmap64(void* address, unsigned size, int protection, int flags, int file, unsigned long long offset)
{
    if (offset % kPageSize != 0)
        return Refuse(EINVAL);

    const int exact = flags & MAP_FIXED_NOREPLACE;
    if (exact && (flags & MAP_NORESERVE) && !protection && (unsigned)address >= kUserSpaceEnd)
    {
        if ((unsigned)address + size - 1 >= kAddressSpaceEnd)
            size = kAddressSpaceEnd - (unsigned)address;
        syscall(SYS_MMAP2, address, size, protection, (flags & ~MAP_FIXED_NOREPLACE) | MAP_FIXED, file, 0);
        return address;
    }

    void* mapped = (void*)syscall(SYS_MMAP2, address, size, protection, flags, file, (long)(offset / kPageSize));
    if (!exact || mapped == MAP_FAILED || mapped == address)
        return mapped;
    syscall(SYS_MUNMAP, mapped, size);
    return Refuse(EEXIST);
}

static SignalHandler g_wineFaultHandler;

// qemu leaves the trap number at -1, which Wine takes for an illegal instruction.
static void OnFault(int signal, void* info, void* context)
{
    int* trap = (int*)context + kTrapNumberInContext;
    if (*trap == -1)
        *trap = kPageFaultTrap;
    g_wineFaultHandler(signal, info, context);
}

int sigaction(int signal, const struct SignalAction* action, struct SignalAction* previous)
{
    if (signal != SIGSEGV || !action || !(action->flags & SA_SIGINFO))
        return __sigaction(signal, action, previous);

    struct SignalAction wrapped = *action;
    g_wineFaultHandler = action->handler;
    wrapped.handler = OnFault;
    return __sigaction(signal, &wrapped, previous);
}
