// The module's entry point and its factory export. The other export is in SelfTest.cpp.
#include "Communication/quillo/Quillo.h"

#include "Communication/device/ModuleHandle.h"
#include "Communication/quillo/CCommquillo.h"

#include <new>

namespace
{

class DeviceFactory final : public ServerFactory
{
public:
    void* CreateInstance() override { return static_cast<CCommDeviceInterface*>(CCommquillo::GetInstance()); }
    void Release() override { delete this; }
};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_moduleHandle = instance;
    return TRUE;
}

ServerFactory* DllGetCommQuilloFactoryObject()
{
    return new (std::nothrow) DeviceFactory;
}
