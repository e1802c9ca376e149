// The count that keeps COM from unloading the module. An object that derives from it holds one lock while it lives.
#pragma once

#include <atomic>

class ModuleLock
{
public:
    ModuleLock() noexcept { Add(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
    ~ModuleLock() { Remove(); }

    static void Add() noexcept { ++s_count; }
    static void Remove() noexcept { --s_count; }
    [[nodiscard]] static bool IsHeld() noexcept { return s_count != 0; }

private:
    static inline std::atomic<long> s_count = 0;
};
