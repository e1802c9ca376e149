// Keeps a module of the platform loaded for its own lifetime, and fetches objects through the module's factories.
#pragma once

#include "Communication/win32/Module.h"

#include <string>

// Every failure is a DllHandlerException.
class DllHandler
{
public:
    explicit DllHandler(std::string path);
    virtual ~DllHandler() = default;

    // Never NULL. The caller releases the object before this handler goes.
    [[nodiscard]] void* GetFactoryObject(const std::string& exportName);

private:
    std::string m_path;
    win32::UniqueModule m_module;
};
