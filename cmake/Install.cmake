# What a user deploys, and the headers that a host compiles against.

install(TARGETS quillo Vn3Quillo LIBRARY DESTINATION bin)

# cmake --install --strip by itself strips only targets, and most of the bulk is the symbols of these two.
foreach(dll ${QUILLO_RUNTIME_DLLS})
    install(FILES "${dll}" DESTINATION bin)
    cmake_path(GET dll FILENAME name)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${name}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endforeach()

foreach(header
        Communication/quillo/CCommChannelInterface.h
        Communication/quillo/CCommDeviceInterface.h
        Communication/quillo/CommSettings.h
        Communication/quillo/HICommProtocol.h
        Communication/quillo/Quillo.h
        Communication/support/CallRecord.h
        Communication/support/DllHandler.h
        Communication/support/ExceptionBase.h
        Communication/support/Exceptions.h
        Communication/support/FormatArgument.h
        Communication/support/LogClient.h
        Communication/support/LogServer.h
        Communication/support/ServerFactory.h
        comserver/Vn3Quillo.h
        comserver/host/HostErrors.h
        comserver/host/HostInterfaces.h)
    cmake_path(GET header PARENT_PATH folder)
    install(FILES ${header} DESTINATION include/${folder})
endforeach()
