// The two libraries of the host platform that the server imports. The .def files beside this one hold the names.
#pragma once

#include <windows.h>

// Lumbrix.dll. A negative result is a failure.
namespace CallTrace
{

long RegisterSource(HINSTANCE module, const char* name);
long UnregisterSource(HINSTANCE module);

} // namespace CallTrace

// Vn3VantorErrors.dll: the failure HRESULT for one of the platform's error numbers.
extern "C" long VantorError(unsigned long number);
