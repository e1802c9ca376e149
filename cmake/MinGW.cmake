# Cross-compiles for Windows with MinGW-w64. QUILLO_ARCH is x86 or x64.

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLO_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
if(QUILLO_ARCH STREQUAL "x86")
    set(CMAKE_SYSTEM_PROCESSOR i686)
elseif(QUILLO_ARCH STREQUAL "x64")
    set(CMAKE_SYSTEM_PROCESSOR x86_64)
else()
    message(FATAL_ERROR "QUILLO_ARCH must be x86 or x64; configure with one of the presets.")
endif()

# The win32 thread model keeps libwinpthread out of what has to be deployed.
set(CMAKE_CXX_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-windres)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")

cmake_path(SET runner NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
set(CMAKE_CROSSCOMPILING_EMULATOR "${runner}" ${QUILLO_ARCH} "${CMAKE_BINARY_DIR}/wine")
