# The installed layout and the Debian package.
#
#   bin/portalix                      the program
#   libexec/portalix/COMMAND.COM      the interpreter "Run" hands the game to
#   libexec/portalix/DOOM2            the game starter, which the interpreter
#                                     finds in its own folder
#   share/man/man1/portalix.1.gz      the manual page
#   share/doc/portalix/               README, licence (copyright), changelog
#   share/lintian/overrides/portalix  where the program is linked statically
#
# The program finds the interpreter from its own folder, so any copy of the
# tree (an install under DESTDIR, an unpacked package) works as it stands.
include(GNUInstallDirs)
set(PORTALIX_LIBEXEC_FOLDER ${CMAKE_INSTALL_LIBEXECDIR}/portalix)
set(PORTALIX_DOC_FOLDER ${CMAKE_INSTALL_DATAROOTDIR}/doc/portalix)

file(RELATIVE_PATH portalix_interpreter_from_program
    /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${PORTALIX_LIBEXEC_FOLDER})
target_compile_definitions(portalix_posix PRIVATE
    PORTALIX_INSTALLED_INTERPRETER_FOLDER="${portalix_interpreter_from_program}")

# The manual page and the changelog go out compressed, without a time stamp.
set(portalix_compressed_docs)
foreach(doc portalix.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${doc}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
        COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/doc/${doc}' > '${CMAKE_BINARY_DIR}/doc/${doc}.gz'"
        DEPENDS ${CMAKE_SOURCE_DIR}/doc/${doc} VERBATIM)
    list(APPEND portalix_compressed_docs ${CMAKE_BINARY_DIR}/doc/${doc}.gz)
endforeach()
add_custom_target(portalix_docs ALL DEPENDS ${portalix_compressed_docs})

# The licence in the machine-readable copyright format: its text indented
# by one blank, an empty line as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE portalix_licence)
string(REGEX REPLACE "\n$" "" portalix_licence "${portalix_licence}")
string(REGEX REPLACE "\n\n" "\n.\n" portalix_licence "${portalix_licence}")
string(REGEX REPLACE "\n" "\n " portalix_licence "${portalix_licence}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Portalix\n\n"
    "Files: *\n"
    "Copyright: 2026 the Portalix developers\n"
    "License: Expat\n ${portalix_licence}\n")

install(TARGETS portalix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS portalix-command RUNTIME DESTINATION ${PORTALIX_LIBEXEC_FOLDER})
install(TARGETS portalix-starter RUNTIME DESTINATION ${PORTALIX_LIBEXEC_FOLDER})
install(FILES ${CMAKE_BINARY_DIR}/doc/portalix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A statically linked position-independent program has no NEEDED entries,
# which lintian takes for a shared library that names none of its own.
if(PORTALIX_STATIC)
    file(WRITE ${CMAKE_BINARY_DIR}/doc/lintian-overrides
        "portalix: shared-library-lacks-prerequisites [usr/bin/portalix]\n")
    install(FILES ${CMAKE_BINARY_DIR}/doc/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME portalix)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/doc/copyright
    ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${PORTALIX_DOC_FOLDER})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME portalix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Portalix developers <portalix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu-driven launcher for DOOM II on a text screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Portalix shows an 80x25 colour text screen on which the player picks a\n"
    "warp level, PWAD files, game options and a skill, writes or loads a\n"
    "parameter file, and then starts the game through the command\n"
    "interpreter that comes with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the libraries the programs really link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "chocolate-doom | crispy-doom | woof-doom | dsda-doom, freedoom")
include(CPack)
