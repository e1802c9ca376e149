// Reading the host platform's settings from the registry.
#pragma once

#include <windows.h>

#include <string>

// Asks the platform where below HKEY_LOCAL_MACHINE one of its keys lies.
[[nodiscard]] HRESULT GetPlatformRegistryPath(const char* relativePath, std::string& path);

// DISP_E_TYPEMISMATCH unless the value is a whole REG_DWORD. `value` is written only on success.
[[nodiscard]] HRESULT ReadRegistryDword(HKEY key, const char* name, DWORD& value);
