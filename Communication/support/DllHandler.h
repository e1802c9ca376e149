// Keeps a module of the platform loaded for its own lifetime, and fetches objects through the module's factories.
#pragma once

#include <functional>
#include <string>

// Every failure of its own is a DllHandlerException.
class DllHandler
{
public:
    explicit DllHandler(std::string path);
    DllHandler(const DllHandler&) = delete;
    DllHandler& operator=(const DllHandler&) = delete;
    virtual ~DllHandler();

    // Never NULL. The caller releases the object before this handler goes.
    [[nodiscard]] void* GetFactoryObject(const std::string& exportName);

    // Calls a function of the module, or an operation of one of its objects. An exception's type and destructor lie in
    // the module that threw it, and nobody knows how long the host keeps it. So such a module is never unloaded.
    template <class Function, class... Arguments>
    auto Call(Function function, const Arguments&... arguments)
    {
        try
        {
            return std::invoke(function, arguments...);
        }
        catch (...)
        {
            m_hasThrown = true;
            throw;
        }
    }

private:
    std::string m_path;
    void* m_module; // an HMODULE; hosts include this header, and are not to get <windows.h> with it
    bool m_hasThrown = false;
};
