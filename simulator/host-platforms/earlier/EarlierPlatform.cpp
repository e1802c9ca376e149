#include "simulator/host-platforms/earlier/EarlierPlatform.h"

namespace sim
{

EarlierPlatform::EarlierPlatform(const std::string& version)
    : key(HKEY_LOCAL_MACHINE, R"(Software\Kelvorn\Vantor\)" + version)
{
    key.Set("", "PathGlobalServersDLL", BesideProgram("GlobalServers.dll"));
    key.Set("Defaults", "Version", version);
    key.Set("Settings", "LogActive", "FALSE");
    key.Set("Settings", "PathLogServerDLL", BesideProgram("LogServer.dll"));
}

} // namespace sim
