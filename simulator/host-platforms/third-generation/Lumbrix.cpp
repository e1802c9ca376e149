// Lumbrix.dll: records which module is made a trace source.
#include "comserver/host/HostLibraries.h"
#include "simulator/host-platforms/common/PlatformState.h"

namespace
{

std::string FileName(HINSTANCE module)
{
    char path[MAX_PATH]{};
    GetModuleFileNameA(module, path, sizeof path);
    const std::string text = path;
    return text.substr(text.rfind('\\') + 1);
}

} // namespace

long CallTrace::RegisterSource(HINSTANCE module, const char* name)
{
    return sim::Platform().Call("RegisterSource", FileName(module) + ' ' + name);
}

long CallTrace::UnregisterSource(HINSTANCE module)
{
    return sim::Platform().Call("UnregisterSource", FileName(module));
}
