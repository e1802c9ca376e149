// The owner of a loaded module, and typed access to a module's exports and resources.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <type_traits>

namespace win32
{

struct ModuleUnloader
{
    void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};

using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleUnloader>;

// NULL when the module has no such export.
template <class Function>
[[nodiscard]] Function* FindExport(HMODULE module, const char* name) noexcept
{
    // Compilers accept void (*)() as the neutral step between unrelated function types.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The bytes of a resource, valid while the module is loaded; empty when there is no such resource.
[[nodiscard]] inline std::string_view ResourceBytes(HMODULE module, const char* name, const char* type) noexcept
{
    HRSRC resource = FindResourceA(module, name, type);
    HGLOBAL data = resource ? LoadResource(module, resource) : nullptr;
    if (!data)
        return {};
    return {static_cast<const char*>(LockResource(data)), SizeofResource(module, resource)};
}

} // namespace win32
