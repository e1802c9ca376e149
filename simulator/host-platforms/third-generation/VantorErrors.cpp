// Vn3VantorErrors.dll: an error number becomes the code of an interface-specific HRESULT.
#include "comserver/host/HostLibraries.h"
#include "simulator/host-platforms/common/PlatformState.h"

long VantorError(unsigned long number)
{
    const long replacement = sim::Platform().Call("VantorError", std::to_string(number));
    return replacement != 0 ? replacement : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, number);
}
