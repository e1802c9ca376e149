# Chooses and checks the program of the adapter's USB controller, which both libraries embed.

set(standInFirmware "${PROJECT_SOURCE_DIR}/Communication/device/firmware/StandIn.hex")
set(QUILLO_FIRMWARE "${standInFirmware}" CACHE FILEPATH "Intel HEX image of the adapter's USB controller")

include(${CMAKE_CURRENT_LIST_DIR}/CheckFirmware.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUILLO_FIRMWARE}")

if(QUILLO_FIRMWARE STREQUAL standInFirmware)
    message(WARNING "The libraries will carry the stand-in firmware, which only the simulator accepts as working. "
                    "For a real adapter, set QUILLO_FIRMWARE to the controller's Intel HEX image.")
endif()

# A copy under a fixed name keeps the user's path, whatever characters it holds, out of the resource script.
set(embeddedFirmware "${PROJECT_BINARY_DIR}/firmware/QUILLO.HEX")
configure_file("${QUILLO_FIRMWARE}" "${embeddedFirmware}" COPYONLY)

# Adds a resource script that includes Communication/device/firmware/Firmware.rc. Further arguments name the other
# files that the script embeds.
function(quillo_add_resources target script)
    target_sources(${target} PRIVATE ${script})
    set_source_files_properties(${script} PROPERTIES
        INCLUDE_DIRECTORIES "${PROJECT_BINARY_DIR}/firmware"
        OBJECT_DEPENDS "${embeddedFirmware};${ARGN}")
endfunction()
