# A firmware image that the loader could not read stops the configuration.

set(QUILLO_FIRMWARE "${CMAKE_CURRENT_BINARY_DIR}/candidate.hex")

function(expect complaint)
    execute_process(
        COMMAND ${CMAKE_COMMAND} "-DQUILLO_FIRMWARE=${QUILLO_FIRMWARE}"
                -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFirmware.cmake"
        RESULT_VARIABLE status ERROR_VARIABLE output)
    if(NOT "${status}: ${output}" MATCHES "${complaint}")
        message(SEND_ERROR "Expected \"${complaint}\", got ${status}: ${output}")
    endif()
endfunction()

file(REMOVE "${QUILLO_FIRMWARE}")
expect("^1: .*not found")

file(WRITE "${QUILLO_FIRMWARE}" ":0100000002FD\r\n:00000001FF\r\n")
expect("^0: $")

foreach(image ":0100000002FD\n:00000001FF\r\n" ":0100000002FD\r:00000001FF\r\n" ":0100000002FD\r\n:00000001FF" "")
    file(WRITE "${QUILLO_FIRMWARE}" "${image}")
    expect("^1: .*CR LF")
endforeach()
