# Where an installation puts things (GNU layout), and the rule every program uses.
include(GNUInstallDirs)

# The application's shipped files, relative to the prefix; the programs find them from their
# own place in bin, so the prefix can still move after the build.
set(VELOTRIX_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/velotrix)
file(RELATIVE_PATH VELOTRIX_SHIPPED_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${VELOTRIX_INSTALL_DATADIR})

# The desktop's name of the application: its desktop entry, icon and metainfo, and what the
# program tells the desktop its windows belong to.
set(VELOTRIX_APP_ID org.velotrix.Velotrix)

find_program(VELOTRIX_GZIP_PROGRAM gzip REQUIRED)

# velotrix_install_program(<target>): installs the program into bin and its manual page,
# packaging/man/<target>.1, compressed into man1. Every program has one.
function(velotrix_install_program target)
    set(page ${PROJECT_SOURCE_DIR}/packaging/man/${target}.1)
    if(NOT EXISTS ${page})
        message(FATAL_ERROR "${target} has no manual page: write packaging/man/${target}.1")
    endif()
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${target}.1.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${VELOTRIX_GZIP_PROGRAM} -9 -n -c ${page} > ${compressed}
        DEPENDS ${page}
        COMMENT "Compressing the manual page of ${target}")
    add_custom_target(${target}_manual_page ALL DEPENDS ${compressed})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY VELOTRIX_INSTALLED_PROGRAMS ${target})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
