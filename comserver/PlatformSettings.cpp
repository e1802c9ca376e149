#include "comserver/PlatformSettings.h"

#include "Communication/win32/AnsiText.h"
#include "comserver/ComSupport.h"
#include "comserver/host/HostInterfaces.h"

#include <cstring>
#include <vector>

HRESULT GetPlatformRegistryPath(const char* relativePath, std::string& path)
{
    ComPtr<IConfiguration> configuration;
    if (const HRESULT result = CreateHostObject(CLSID_Configuration, IID_IConfiguration, configuration); FAILED(result))
        return AsOwnFailure(result);

    const Bstr relative(win32::ToWide(relativePath));
    Bstr built;
    if (const HRESULT result = configuration->BuildPath(relative.Get(), built.Receive()); FAILED(result))
        return result;

    path = win32::ToAnsi(built.Text());
    return S_OK;
}

HRESULT ReadRegistryDword(HKEY key, const char* name, DWORD& value)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (const LSTATUS status = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size); status != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(status);
    if (type != REG_DWORD || size < sizeof value)
        return DISP_E_TYPEMISMATCH;

    std::vector<BYTE> data(size);
    if (const LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size);
        status != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(status);

    std::memcpy(&value, data.data(), sizeof value);
    return S_OK;
}
