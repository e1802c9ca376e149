// Points one import of a loaded module at another function, for the lifetime of the object.
#pragma once

#include <windows.h>

namespace sim
{

// A compiler may read an import once for a whole function. Code in the function that creates the redirection, inlined
// code included, can therefore still reach the old target; code in other translation units cannot.
class ImportRedirect
{
public:
    // Throws when the module does not import the name: a redirection without effect would prove nothing.
    template <class Function>
    ImportRedirect(HMODULE module, const char* name, Function* replacement)
        : ImportRedirect(RequireSlot(module, name), reinterpret_cast<void*>(replacement))
    {
    }
    ImportRedirect(const ImportRedirect&) = delete;
    ImportRedirect& operator=(const ImportRedirect&) = delete;
    ~ImportRedirect();

    [[nodiscard]] static bool IsImported(HMODULE module, const char* name);

private:
    ImportRedirect(void** slot, void* replacement);
    [[nodiscard]] static void** RequireSlot(HMODULE module, const char* name);

    void** m_slot;
    void* m_previous;
};

} // namespace sim
