# The installed layout. GNUInstallDirs' folders, so that a distribution's
# package puts the files where its rules want them (debian/rules: the
# program in games/):
#
#   bin/portalix                      the program
#   libexec/portalix/COMMAND.COM      the interpreter "Run" hands the game to
#   libexec/portalix/DOOM2            the game starter, which the interpreter
#                                     finds in its own folder
#   share/man/man6/portalix.6.gz      the manual page (a game's section)
#   share/doc/portalix/               README and licence
#                                     (PORTALIX_INSTALL_DOCS: a package
#                                     installs its own)
#
# The program finds the interpreter from its own folder, so any copy of the
# tree (an install under DESTDIR, an unpacked package) works as it stands.
include(GNUInstallDirs)
option(PORTALIX_INSTALL_DOCS "Install the README and the licence" ON)
set(PORTALIX_PRIVATE_FOLDER ${CMAKE_INSTALL_LIBEXECDIR}/portalix)
set(PORTALIX_DOC_FOLDER ${CMAKE_INSTALL_DATAROOTDIR}/doc/portalix)

file(RELATIVE_PATH portalix_interpreter_from_program
    /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${PORTALIX_PRIVATE_FOLDER})
target_compile_definitions(portalix_posix PRIVATE
    PORTALIX_INSTALLED_INTERPRETER_FOLDER="${portalix_interpreter_from_program}")

# The manual page goes out compressed, without a time stamp, and named for
# the section that its .TH line gives.
set(portalix_manual_page ${CMAKE_BINARY_DIR}/doc/portalix.6.gz)
add_custom_command(OUTPUT ${portalix_manual_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/doc/portalix.1' > '${portalix_manual_page}'"
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/portalix.1 VERBATIM)
add_custom_target(portalix_docs ALL DEPENDS ${portalix_manual_page})

install(TARGETS portalix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS portalix-command portalix-starter RUNTIME DESTINATION ${PORTALIX_PRIVATE_FOLDER})
install(FILES ${portalix_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(PORTALIX_INSTALL_DOCS)
    install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${PORTALIX_DOC_FOLDER})
endif()
