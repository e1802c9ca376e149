#include "simulator/platform1/Platform1.h"

namespace sim
{

Platform1::Platform1(const std::string& version) : key(HKEY_LOCAL_MACHINE, R"(Software\Kelvorn\Vantor\)" + version)
{
    key.Set("", "PathGlobalServersDLL", BesideProgram("GlobalServers.dll"));
    key.Set("Defaults", "Version", version);
    key.Set("Settings", "LogActive", "FALSE");
    key.Set("Settings", "PathLogServerDLL", BesideProgram("LogServer.dll"));
}

} // namespace sim
