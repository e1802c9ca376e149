# Puts the compiler's runtime DLLs beside the programs and lists them in QUILLO_RUNTIME_DLLS. Exceptions leave
# quillo.dll, which on x86 works only when the library and its host share one unwinder.

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(unwinder libgcc_s_dw2-1.dll)
else()
    set(unwinder libgcc_s_seh-1.dll)
endif()

foreach(name ${unwinder} libstdc++-6.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    configure_file("${path}" "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}" COPYONLY)
    list(APPEND QUILLO_RUNTIME_DLLS "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}")
endforeach()
