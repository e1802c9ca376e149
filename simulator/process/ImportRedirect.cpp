#include "simulator/process/ImportRedirect.h"

#include "simulator/process/PeImage.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace sim
{
namespace
{

void** FindSlot(HMODULE module, std::string_view name)
{
    void** found = nullptr;
    PeImage(module).ForEachImport([&](const char* /*library*/, const char* function, void** slot) {
        if (function == name)
            found = slot;
    });
    return found;
}

void* Exchange(void** slot, void* value)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    void* previous = std::exchange(*slot, value);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return previous;
}

} // namespace

ImportRedirect::ImportRedirect(void** slot, void* replacement) : m_slot(slot), m_previous(Exchange(slot, replacement))
{
}

ImportRedirect::~ImportRedirect()
{
    Exchange(m_slot, m_previous);
}

bool ImportRedirect::IsImported(HMODULE module, const char* name)
{
    return FindSlot(module, name) != nullptr;
}

void** ImportRedirect::RequireSlot(HMODULE module, const char* name)
{
    void** slot = FindSlot(module, name);
    if (!slot)
        throw std::invalid_argument(std::string("the module does not import ") + name);
    return slot;
}

} // namespace sim
