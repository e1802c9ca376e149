// The module's entry point and its four exports.
#include "Communication/device/ModuleHandle.h"
#include "Communication/win32/Module.h"
#include "comserver/ClassFactory.h"
#include "comserver/ComSupport.h"
#include "comserver/ModuleLock.h"
#include "comserver/RegistryScript.h"
#include "comserver/Vn3Quillo.h"
#include "comserver/host/HostLibraries.h"

#include <olectl.h>

namespace
{

constexpr WORD kRegistryScript = 201;

RegistryScript LoadRegistryScript()
{
    constexpr DWORD kLongestPath = 0x8000;
    std::wstring path(kLongestPath, L'\0');
    path.resize(GetModuleFileNameW(g_moduleHandle, path.data(), kLongestPath));
    return {win32::ResourceBytes(g_moduleHandle, MAKEINTRESOURCEA(kRegistryScript), "REGISTRY"), path};
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_moduleHandle = instance;
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    return ModuleLock::IsHeld() ? S_FALSE : S_OK;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    return rclsid == CLSID_QuilloCommDevice ? QuilloClassFactory().QueryInterface(riid, ppv)
                                            : CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllRegisterServer()
{
    return Guarded([] {
        const HRESULT traced = CallTrace::RegisterSource(g_moduleHandle, "Vantor3 Quillo (Vn3Quillo.dll)");
        return FAILED(traced) ? traced : LoadRegistryScript().Register();
    });
}

// The keys go even when the trace library refuses to forget the module.
STDAPI DllUnregisterServer()
{
    const HRESULT traced = Guarded([] { return CallTrace::UnregisterSource(g_moduleHandle); });
    const HRESULT removed = Guarded([] { return LoadRegistryScript().Unregister(); });
    return FAILED(traced) ? traced : removed;
}
