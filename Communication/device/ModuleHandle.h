// The library's own module, whose resources hold the firmware image. Its DllMain sets it at process attach.
#pragma once

#include <windows.h>

inline HINSTANCE g_moduleHandle = nullptr;
