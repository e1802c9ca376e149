# Stops unless QUILLO_FIRMWARE names a file whose every line ends in CR LF. The loader knows no other line end, and
# passes over a last line without one. Also runs on its own: cmake -DQUILLO_FIRMWARE=FILE -P CheckFirmware.cmake

if(NOT EXISTS "${QUILLO_FIRMWARE}" OR IS_DIRECTORY "${QUILLO_FIRMWARE}")
    message(FATAL_ERROR "Firmware image not found: QUILLO_FIRMWARE is \"${QUILLO_FIRMWARE}\".")
endif()

# Read as text, the file would lose its CRs.
file(READ "${QUILLO_FIRMWARE}" firmwareBytes HEX)
string(REGEX REPLACE "(..)" "\\1 " firmwareBytes "${firmwareBytes}")
string(REPLACE "0d 0a " "|" firmwareBytes "${firmwareBytes}")
if(firmwareBytes MATCHES "0[ad] " OR NOT firmwareBytes MATCHES "\\|$")
    message(FATAL_ERROR "Every line must end in CR LF, the last one too: QUILLO_FIRMWARE is \"${QUILLO_FIRMWARE}\".")
endif()
