// Installs the stand-in of the third-generation host platform for the lifetime of the object.
#pragma once

#include "simulator/host-platforms/common/Installation.h"
#include "simulator/host-platforms/common/PlatformState.h"

#include <list>

namespace sim
{

class ThirdGenerationPlatform
{
public:
    // Vn3Quillo.dll is not registered at the start, and whatever it registers is gone at the end.
    ThirdGenerationPlatform();

    // Calls DllRegisterServer or DllUnregisterServer.
    [[nodiscard]] static HRESULT CallExport(HMODULE server, const char* name);

    ScratchKey key;

private:
    std::list<ScratchKey> m_classes;
};

} // namespace sim
