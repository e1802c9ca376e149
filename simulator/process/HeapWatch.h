// Counts the heap allocations of one module and lets a chosen one fail. One at a time.
#pragma once

#include "simulator/process/ImportSet.h"

namespace sim
{

class HeapWatch
{
public:
    // `failing` counts from 1; with 0 every allocation succeeds.
    explicit HeapWatch(HMODULE module, int failing = 0);

    [[nodiscard]] static int Allocations();
    // Blocks obtained less blocks given back.
    [[nodiscard]] static int Outstanding();
    [[nodiscard]] static bool HasFailed();

private:
    ImportSet m_imports;
};

} // namespace sim
