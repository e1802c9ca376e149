# Stops unless QUILLO_FIRMWARE names an image that the loader in UsbAdapterFirmware.cpp takes whole, and whose
# checksums, which the loader passes over, are right.
# Also runs on its own: cmake -DQUILLO_FIRMWARE=FILE -P CheckFirmware.cmake

cmake_policy(VERSION 3.25)

function(quillo_refuse_firmware reason)
    # The blank at the start of a line keeps CMake from wrapping it.
    message(FATAL_ERROR "Cannot use the firmware image that QUILLO_FIRMWARE names:\n ${QUILLO_FIRMWARE}: ${reason}")
endfunction()

# The file as a list of its lines, in which CR LF is "/", a lone CR or LF is "|", and all else that has no place in a
# record is "?". Read as text, it would lose its CRs, and some characters would mean something to the list.
function(quillo_read_firmware result)
    file(READ "${QUILLO_FIRMWARE}" text HEX)
    string(REGEX REPLACE "(..)" "<\\1>" text "${text}")
    string(REPLACE "<0d><0a>" "/" text "${text}")
    foreach(character : 0 1 2 3 4 5 6 7 8 9 A B C D E F a b c d e f)
        string(HEX ${character} code)
        string(REPLACE "<${code}>" ${character} text "${text}")
    endforeach()
    string(REGEX REPLACE "<0[ad]>" "|" text "${text}")
    string(REGEX REPLACE "<..>" "?" text "${text}")
    string(REGEX MATCHALL "[^/]*/|[^/]+" lines "${text}")
    set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# A record is ":CCAAAATT" (count, address, type), the data bytes and a checksum. The loader ignores what follows that.
function(quillo_check_firmware_line number line bytesToLoad)
    if(line MATCHES "^[^:/|]")
        quillo_refuse_firmware("line ${number} does not begin with a colon, so it is no Intel HEX record")
    elseif(NOT line MATCHES "^([^|]*)/$")
        # The loader knows no other line end, and would drop a last line without one.
        quillo_refuse_firmware("line ${number} does not end in CR LF")
    endif()

    string(LENGTH "${CMAKE_MATCH_1}" length)
    if(length EQUAL 0)
        quillo_refuse_firmware("line ${number} is blank")
    elseif(length GREATER 255)
        quillo_refuse_firmware("line ${number} is longer than 255 characters")
    endif()

    string(REGEX REPLACE "^:([0-9A-Fa-f]*).*" "\\1" digits "${line}")
    set(count 0)
    if(digits MATCHES "^(..)(....)(..)")
        math(EXPR count "0x${CMAKE_MATCH_1}")
        math(EXPR end "0x${CMAKE_MATCH_2} + ${count}")
        set(type ${CMAKE_MATCH_3})
    endif()
    math(EXPR needed "2 * (4 + ${count} + 1)")
    string(LENGTH "${digits}" found)
    if(found LESS needed)
        quillo_refuse_firmware("line ${number} has ${found} hexadecimal digits where its record needs ${needed}")
    endif()

    string(SUBSTRING ${digits} 0 ${needed} digits)
    string(REGEX REPLACE "(..)" " + 0x\\1" terms ${digits})
    math(EXPR sum "(0${terms}) % 256")
    if(NOT sum EQUAL 0)
        quillo_refuse_firmware("line ${number} has a wrong checksum")
    elseif(type STREQUAL "01")
        set(count 0)
    elseif(NOT type STREQUAL "00")
        quillo_refuse_firmware("line ${number} has record type ${type}, but the loader knows only 00 and 01")
    elseif(end GREATER 0x1FFF)
        quillo_refuse_firmware("line ${number} reaches beyond 0x1FFE, the last address that can be loaded")
    endif()
    set(${bytesToLoad} ${count} PARENT_SCOPE)
endfunction()

function(quillo_check_firmware)
    if(NOT EXISTS "${QUILLO_FIRMWARE}" OR IS_DIRECTORY "${QUILLO_FIRMWARE}")
        quillo_refuse_firmware("the file was not found")
    endif()
    quillo_read_firmware(lines)
    if(lines STREQUAL "")
        quillo_refuse_firmware("the file is empty")
    endif()

    set(number 0)
    set(loaded 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        quillo_check_firmware_line(${number} "${line}" count)
        math(EXPR loaded "${loaded} + ${count}")
    endforeach()
    if(loaded EQUAL 0)
        quillo_refuse_firmware("no line holds a byte to load")
    endif()
endfunction()

quillo_check_firmware()
