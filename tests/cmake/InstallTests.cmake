# An installation holds what a user deploys and nothing of the simulator, its headers are enough for a host, and its
# stripped libraries are small and work.

set(prefix "${BUILD_DIR}/tests/installed")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --strip
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE files RELATIVE "${prefix}" "${prefix}/*")
list(FILTER files EXCLUDE REGEX "^include/(Communication|comserver)/.*\\.h$")
if(NOT files MATCHES "^bin/Vn3Quillo.dll;bin/libgcc_s_[a-z0-9]+-1.dll;bin/libstdc\\+\\+-6.dll;bin/quillo.dll$")
    message(SEND_ERROR "Installed beside the headers: ${files}")
endif()

set(total 0)
foreach(file ${files})
    file(SIZE "${prefix}/${file}" size)
    math(EXPR total "${total} + ${size}")
endforeach()
message(STATUS "The installed libraries take ${total} bytes")
if(total GREATER 3500000)
    message(SEND_ERROR "That is more than 3.5 MB.")
endif()

# The stand-ins of the platforms join the installed libraries, which stay as they are.
file(GLOB standIns RELATIVE "${BUILD_DIR}" "${BUILD_DIR}/bin/*.dll")
list(REMOVE_ITEM standIns ${files})
foreach(file ${standIns})
    file(COPY_FILE "${BUILD_DIR}/${file}" "${prefix}/${file}")
endforeach()

foreach(host PlugInHost ComHost)
    execute_process(
        COMMAND "${COMPILER}" -std=c++20 -I "${prefix}/include" "${CMAKE_CURRENT_LIST_DIR}/../../examples/${host}.cpp"
                -o "${prefix}/${host}.exe" -lole32 -loleaut32
        COMMAND_ERROR_IS_FATAL ANY)

    # The one that runs is the build's, which has the simulator linked in. It loads the libraries beside itself.
    file(COPY_FILE "${BUILD_DIR}/bin/${host}.exe" "${prefix}/bin/${host}.exe")
    execute_process(COMMAND ${EMULATOR} "${prefix}/bin/${host}.exe" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
