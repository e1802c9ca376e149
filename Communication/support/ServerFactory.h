// The object through which a module of the platform hands out its server. quillo.dll exports one as well.
#pragma once

#include <memory>

// The order of the operations is the binary interface.
class ServerFactory
{
public:
    // NULL on failure. The object is given back through its own Release.
    virtual void* CreateInstance() = 0;
    // Frees the factory, and none of the objects that it handed out.
    virtual void Release() = 0;

protected:
    ~ServerFactory() = default;
};

// The type of a module's factory export, which returns NULL when it cannot make a factory.
using FactoryExport = ServerFactory*();

struct ServerReleaser
{
    template <class Server>
    void operator()(Server* server) const noexcept
    {
        try
        {
            server->Release();
        }
        catch (...)
        {
            // It could not leave the destructor that this runs in. It ends here, while its module is still loaded.
        }
    }
};

// Owns a factory, or an object that came from one. It must go before the module is unloaded.
template <class Server>
using ServerPtr = std::unique_ptr<Server, ServerReleaser>;
