#include "simulator/host-platforms/third-generation/ThirdGenerationPlatform.h"

namespace sim
{

ThirdGenerationPlatform::ThirdGenerationPlatform() : key(HKEY_LOCAL_MACHINE, R"(Software\Kelvorn\Vantor\3)")
{
    // Hybrids, Configuration and CommOptimizer
    for (const char* path :
         {R"(CLSID\{A6FF942E-4D37-4FAE-808C-020DA20862EB})", R"(CLSID\{4627B5C3-2E2D-410F-9E4F-60763840BCA2})",
          R"(CLSID\{4047FAE2-E3C4-417E-85E1-8825EEA515F4})"})
    {
        const ScratchKey& platformClass = m_classes.emplace_back(HKEY_CLASSES_ROOT, path);
        platformClass.Set("InprocServer32", "", BesideProgram("VantorPlatform.dll"));
        platformClass.Set("InprocServer32", "ThreadingModel", "Apartment");
    }

    for (const char* path :
         {R"(CLSID\{E08D6A4E-9A10-4F83-A417-A6DABDFE67E0})", "Vantor3.QuilloCommDevice", "Vantor3.QuilloCommDevice.1"})
        m_classes.emplace_back(HKEY_CLASSES_ROOT, path);
}

HRESULT ThirdGenerationPlatform::CallExport(HMODULE server, const char* name)
{
    return win32::FindExport<HRESULT WINAPI()>(server, name)();
}

} // namespace sim
