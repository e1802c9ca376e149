# A firmware image that cannot work stops the configuration, with the line and the reason.

set(QUILLO_FIRMWARE "${CMAKE_CURRENT_BINARY_DIR}/candidate.hex")

function(expect outcome)
    execute_process(
        COMMAND ${CMAKE_COMMAND} "-DQUILLO_FIRMWARE=${QUILLO_FIRMWARE}"
                -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFirmware.cmake"
        RESULT_VARIABLE status ERROR_VARIABLE output)
    if(NOT "${status}: ${output}" MATCHES "${outcome}")
        message(SEND_ERROR "Expected \"${outcome}\", got ${status}: ${output}")
    endif()
endfunction()

function(accepts image)
    file(WRITE "${QUILLO_FIRMWARE}" "${image}")
    expect("^0: $")
endfunction()

function(refuses image reason)
    file(WRITE "${QUILLO_FIRMWARE}" "${image}")
    expect("^1: .*candidate.hex: ${reason}")
endfunction()

file(REMOVE "${QUILLO_FIRMWARE}")
expect("^1: .*not found")

set(data ":0100000002FD\r\n")
set(end ":00000001FF\r\n")
string(REPEAT " " 242 blanks)

accepts("${data}${end}")
accepts(":03010000abcdef95\r\n${data}")
accepts("${end}${data}")
accepts(":011FFE00AA38\r\n")
accepts(":0100000002FD${blanks}\r\n:00000001FF0; [remark\r\n")

refuses("" "the file is empty")
refuses("${end}:0000000000\r\n:01000001AA54\r\n" "no line holds a byte")
refuses(":0100000002FD\n${end}" "line 1 does not end in CR LF")
refuses(":0100000002FD\r${end}" "line 1 does not end in CR LF")
refuses("${data}:00000001FF" "line 2 does not end in CR LF")
refuses("${data}${end}\r\n" "line 3 is blank")
refuses("Plain text; [no record\n" "line 1 does not begin with a colon")
refuses("${data} ${data}" "line 2 does not begin with a colon")
refuses("${data}:0100000002FD${blanks} \r\n" "line 2 is longer than 255")
refuses("${data}:\r\n" "line 2 has 0 hexadecimal digits")
refuses("${data}:02010000AA53\r\n" "line 2 has 12 hexadecimal digits where its record needs 14")
refuses("${data}:02010000AAGG00\r\n" "line 2 has 10 hexadecimal digits")
refuses("${end}:01000000027D\r\n" "line 2 has a wrong checksum")
refuses("${data}:00000001FE\r\n" "line 2 has a wrong checksum")
refuses(":020000040000FA\r\n${data}" "line 1 has record type 04")
refuses("${data}:021FFE00AABB7C\r\n" "line 2 reaches beyond 0x1FFE")
