// The questions that several methods put to the host.
#pragma once

#include "Communication/device/DeviceTypes.h"
#include "comserver/host/HostErrors.h"
#include "comserver/host/HostInterfaces.h"
#include "comserver/host/HostLibraries.h"

// These two failures are the host's error library's to put into an HRESULT.
[[nodiscard]] inline HRESULT DriverFailed()
{
    return VantorError(HRESULT_CODE(VN_E_COMMDRIVERFAILED));
}

[[nodiscard]] inline HRESULT UnknownHybrid()
{
    return VantorError(HRESULT_CODE(VN_E_UNKNOWNHYBRID));
}

[[nodiscard]] inline HRESULT CommandResult(bool succeeded)
{
    return succeeded ? S_OK : DriverFailed();
}

[[nodiscard]] inline HRESULT GetChipVersion(IHybrid* hybrid, ChipVersion& version)
{
    LONG reported = 0;
    const HRESULT result = hybrid ? hybrid->get_DSPVersion(&reported) : E_INVALIDARG;
    version = reported;
    return result;
}
