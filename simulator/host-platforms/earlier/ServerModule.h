// What the two server modules of the earlier platform have in common. Their calls are recorded as "<module>.<call>".
#pragma once

#include "Communication/support/ServerFactory.h"
#include "simulator/host-platforms/common/PlatformState.h"

#include <windows.h>

namespace sim
{

// One static instance makes a module.
template <class Interface, class Server>
class ServerModule
{
public:
    ServerModule() { Call("load"); }
    ~ServerModule() { Call("unload"); }

    [[nodiscard]] ServerFactory* NewFactory() const { return Call("factory") == 0 ? new Factory : nullptr; }

private:
    class Factory final : public ServerFactory
    {
    public:
        void* CreateInstance() override
        {
            const long error = Call("CreateInstance");
            if (error == 0)
                return static_cast<Interface*>(new Server);
            SetLastError(error);
            return nullptr;
        }

        void Release() override
        {
            delete this;
            Call("factory.Release");
            SetLastError(ERROR_SUCCESS); // as any further call of the system might
        }

    private:
        LiveObject m_live;
    };

    static long Call(const char* name) { return Platform().Call(std::string(Server::kName) + '.' + name); }
};

} // namespace sim
