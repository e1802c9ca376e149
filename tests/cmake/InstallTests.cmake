# An installation holds what a user deploys and nothing of the simulator, and its headers are enough for a host.

set(prefix "${BUILD_DIR}/tests/installed")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE files RELATIVE "${prefix}" "${prefix}/*")
list(FILTER files EXCLUDE REGEX "^include/(Communication|comserver)/.*\\.h$")
if(NOT files MATCHES "^bin/Vn3Quillo.dll;bin/libgcc_s_[a-z0-9]+-1.dll;bin/libstdc\\+\\+-6.dll;bin/quillo.dll$")
    message(SEND_ERROR "Installed beside the headers: ${files}")
endif()

foreach(host PlugInHost ComHost)
    execute_process(
        COMMAND "${COMPILER}" -std=c++20 -I "${prefix}/include" "${CMAKE_CURRENT_LIST_DIR}/../../examples/${host}.cpp"
                -o "${prefix}/${host}.exe" -lole32 -loleaut32
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
