// Redirects those of a list of functions that a module imports, for the lifetime of the object.
#pragma once

#include "simulator/process/ImportRedirect.h"

#include <list>

namespace sim
{

class ImportSet
{
public:
    template <class Function>
    void Redirect(HMODULE module, const char* name, Function* replacement)
    {
        if (ImportRedirect::IsImported(module, name))
            m_redirects.emplace_back(module, name, replacement);
    }

private:
    std::list<ImportRedirect> m_redirects;
};

} // namespace sim
