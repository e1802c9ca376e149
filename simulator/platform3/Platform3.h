// Installs the stand-in of the third-generation host platform for the lifetime of the object.
#pragma once

#include "simulator/platform/Installation.h"
#include "simulator/platform/PlatformState.h"

#include <list>

namespace sim
{

class Platform3
{
public:
    // Vn3Quillo.dll is not registered at the start, and whatever it registers is gone at the end.
    Platform3();

    // Calls DllRegisterServer or DllUnregisterServer.
    [[nodiscard]] static HRESULT CallExport(HMODULE server, const char* name);

    ScratchKey key;

private:
    std::list<ScratchKey> m_classes;
};

} // namespace sim
