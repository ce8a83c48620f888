# The Windows console build: portalix.exe, a console program for 64-bit
# Windows, cross-built with mingw-w64 (cmake/mingw-w64.cmake, the "windows"
# preset). The core and what the host builds share are the same; the back
# ends are platform/windows/. The C and C++ run times are linked in, so
# portalix.exe needs no DLL beside it.

set(PORTALIX_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000006)

file(GLOB PORTALIX_WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp)
add_library(portalix_windows STATIC ${PORTALIX_WINDOWS_SOURCES})
# Its headers take the Windows API as these select it.
target_compile_definitions(portalix_windows PUBLIC ${PORTALIX_WINDOWS_DEFINITIONS})
target_link_libraries(portalix_windows PRIVATE portalix_common portalix_core user32)

add_executable(portalix app/main_windows.cpp)
target_link_libraries(portalix PRIVATE portalix_windows portalix_core)
target_link_options(portalix PRIVATE -static -static-libgcc -static-libstdc++)

# The game starter beside the program, as the zip has it, so that the
# build folder works as a game folder too: DOOM2.CMD, which cmd.exe finds
# as DOOM2, and the program it starts.
include(${CMAKE_SOURCE_DIR}/cmake/starter.cmake)
configure_file(${CMAKE_SOURCE_DIR}/scripts/DOOM2.CMD ${CMAKE_BINARY_DIR}/DOOM2.CMD COPYONLY)

# What the zip holds: the program, the game starter and the README, all
# in one folder that goes beside the game.
install(TARGETS portalix portalix-starter RUNTIME DESTINATION .)
# The players' README (the developers' one tells how to build and test),
# as Windows' editors read it: README.txt, with CR LF line ends.
file(READ ${CMAKE_SOURCE_DIR}/doc/README-windows.txt portalix_readme)
string(CONFIGURE "${portalix_readme}" portalix_readme @ONLY)
string(REPLACE "\n" "\r\n" portalix_readme "${portalix_readme}")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${portalix_readme}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/README-windows.txt)
install(FILES ${CMAKE_SOURCE_DIR}/scripts/DOOM2.CMD ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME portalix-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

# The tests need GoogleTest's sources (Debian's libgtest-dev), built for
# Windows like the program; a player's build needs only the cross compiler,
# so without them the tests are left out and portalix.exe and the zip are
# all it builds.
set(PORTALIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the Windows tests")
if(PORTALIX_TESTS AND NOT EXISTS ${PORTALIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(STATUS "No GoogleTest sources in ${PORTALIX_GOOGLETEST_SOURCE} (libgtest-dev): "
        "building portalix.exe without its tests")
    set(PORTALIX_TESTS OFF)
endif()
if(PORTALIX_TESTS)
    enable_testing()
    # Nothing of GoogleTest goes into the zip.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(${PORTALIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

    file(GLOB PORTALIX_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/windows/unit/*.cpp)
    # The game starter's rules hold on Windows too (its drives, its list
    # separator): its tests run here as well.
    add_executable(portalix_windows_tests ${PORTALIX_WINDOWS_TEST_SOURCES}
        ${CMAKE_SOURCE_DIR}/tests/unit/game_starter_test.cpp)
    target_link_libraries(portalix_windows_tests PRIVATE portalix_windows portalix_starter_parts portalix_common portalix_core
        gtest gtest_main)
    target_link_options(portalix_windows_tests PRIVATE -static)
    # One test program under Wine: starting Wine once per test case would
    # cost more than the cases themselves.
    # Wine of a prefix of the build's own, its services started before the
    # test and outside it (see tests/windows/wine_services.sh).
    set(PORTALIX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    set(PORTALIX_WINE_SERVICES ${CMAKE_SOURCE_DIR}/tests/windows/wine_services.sh)
    add_test(NAME wine_services_start COMMAND sh ${PORTALIX_WINE_SERVICES} start ${PORTALIX_WINE_PREFIX})
    add_test(NAME wine_services_stop COMMAND sh ${PORTALIX_WINE_SERVICES} stop ${PORTALIX_WINE_PREFIX})
    set_tests_properties(wine_services_start PROPERTIES FIXTURES_SETUP wine)
    set_tests_properties(wine_services_stop PROPERTIES FIXTURES_CLEANUP wine)
    add_test(NAME windows_unit COMMAND portalix_windows_tests)
    set_tests_properties(windows_unit PROPERTIES FIXTURES_REQUIRED wine
        ENVIRONMENT "WINEPREFIX=${PORTALIX_WINE_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

    # The end-to-end suite, in Wine's console under Xvfb: a prefix, a
    # wineserver and a display of its own.
    # Without portalix.exe it reports 77, a skip.
    add_test(NAME windows_end_to_end COMMAND sh ${CMAKE_SOURCE_DIR}/tests/windows/run_all.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(windows_end_to_end PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)

    # The libraries of this build link as the architecture table lets them.
    add_test(NAME windows_layers
        COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layers/check_includes.py ${CMAKE_SOURCE_DIR}
                --targets ${CMAKE_BINARY_DIR}/layer_map.txt)
    # A player's build, with nothing but the cross compiler: this preset
    # with GoogleTest's sources nowhere builds portalix.exe.
    add_test(NAME windows_players_build
        COMMAND sh ${CMAKE_SOURCE_DIR}/tests/windows/check_players_build.sh ${CMAKE_SOURCE_DIR}
                ${CMAKE_BINARY_DIR}/players-build)
    set_tests_properties(windows_players_build PROPERTIES TIMEOUT 600)

    # The zip for players, made by cpack as a player would get it.
    add_test(NAME windows_zip COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/windows/check_zip.py ${CMAKE_BINARY_DIR})

    # The end-to-end suite's helper: runs the scenario in the console and
    # reads the console's cells back for the harness.
    add_executable(console_helper tests/windows/console_helper.cpp)
    target_compile_definitions(console_helper PRIVATE ${PORTALIX_WINDOWS_DEFINITIONS})
    target_link_libraries(console_helper PRIVATE ws2_32 shell32)
    target_link_options(console_helper PRIVATE -static)
endif()

portalix_finish_targets()
