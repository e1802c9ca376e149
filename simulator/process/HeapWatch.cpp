#include "simulator/process/HeapWatch.h"

#include "Communication/win32/Module.h"

#include <new>
#include <string>

namespace sim
{
namespace
{

// Looked up rather than imported, because the watched module may be this program.
auto* const RealMalloc = win32::FindExport<void*(std::size_t)>(GetModuleHandleA("msvcrt"), "malloc");
auto* const RealFree = win32::FindExport<void(void*)>(GetModuleHandleA("msvcrt"), "free");

struct Counts
{
    int failing = 0;
    int allocations = 0;
    int outstanding = 0;
};
Counts g_counts;

void* Allocate(std::size_t size)
{
    if (++g_counts.allocations == g_counts.failing)
        return nullptr;
    ++g_counts.outstanding;
    return RealMalloc(size);
}

void* AllocateOrThrow(std::size_t size)
{
    void* block = Allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void Free(void* block)
{
    g_counts.outstanding -= block ? 1 : 0;
    RealFree(block);
}

} // namespace

HeapWatch::HeapWatch(HMODULE module, int failing)
{
    // A module with the C++ runtime linked in imports malloc and free; one that shares the runtime imports the
    // operators. These are all cdecl, so a replacement may leave their further arguments out.
    m_imports.Redirect(module, "malloc", Allocate);
    m_imports.Redirect(module, "free", Free);

    const std::string sizeType = sizeof(std::size_t) == 8 ? "y" : "j";
    for (const std::string allocate : {"_Znw", "_Zna"})
    {
        m_imports.Redirect(module, (allocate + sizeType).c_str(), AllocateOrThrow);
        m_imports.Redirect(module, (allocate + sizeType + "RKSt9nothrow_t").c_str(), Allocate);
    }
    for (const std::string release : {"_ZdlPv", "_ZdaPv"})
    {
        for (const std::string& further : {std::string(), sizeType, std::string("RKSt9nothrow_t")})
            m_imports.Redirect(module, (release + further).c_str(), Free);
    }
    g_counts = {.failing = failing};
}

int HeapWatch::Allocations()
{
    return g_counts.allocations;
}

int HeapWatch::Outstanding()
{
    return g_counts.outstanding;
}

bool HeapWatch::HasFailed()
{
    return g_counts.failing > 0 && g_counts.allocations >= g_counts.failing;
}

} // namespace sim
