# The Windows console build: portalix.exe, a console program for 64-bit
# Windows, cross-built with mingw-w64 (cmake/mingw-w64.cmake, the "windows"
# preset). The core is the same; the back ends are platform/windows/ and
# the code page table of platform/common/. The C and C++ run times are
# linked in, so portalix.exe needs no DLL beside it.

set(PORTALIX_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000006)

file(GLOB PORTALIX_PLATFORM_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp
    ${CMAKE_SOURCE_DIR}/platform/common/*.cpp)

add_library(portalix_core STATIC ${PORTALIX_CORE_SOURCES} ${PORTALIX_PLATFORM_SOURCES})
target_include_directories(portalix_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(portalix_core PUBLIC ${PORTALIX_WINDOWS_DEFINITIONS})
target_link_libraries(portalix_core PUBLIC user32)

add_executable(portalix app/main_windows.cpp)
target_link_libraries(portalix PRIVATE portalix_core)
target_link_options(portalix PRIVATE -static -static-libgcc -static-libstdc++)

# The game starter beside the program, as the zip has it, so that the
# build folder works as a game folder too.
configure_file(${CMAKE_SOURCE_DIR}/scripts/DOOM2.CMD ${CMAKE_BINARY_DIR}/DOOM2.CMD COPYONLY)

# What the zip holds: the program, the game starter and the README, all
# in one folder that goes beside the game.
install(TARGETS portalix RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/scripts/DOOM2.CMD ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME portalix-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

option(PORTALIX_TESTS "Build the tests" ON)
if(PORTALIX_TESTS)
    enable_testing()
    # GoogleTest from Debian's sources, built for Windows like the program;
    # nothing of it goes into the zip.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

    file(GLOB PORTALIX_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/windows/unit/*.cpp)
    add_executable(portalix_windows_tests ${PORTALIX_WINDOWS_TEST_SOURCES})
    target_link_libraries(portalix_windows_tests PRIVATE portalix_core gtest gtest_main)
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

    # The zip for players, made by cpack as a player would get it.
    add_test(NAME windows_zip COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/windows/check_zip.py ${CMAKE_BINARY_DIR})

    # The end-to-end suite's helper: runs the scenario in the console and
    # reads the console's cells back for the harness.
    add_executable(console_helper tests/windows/console_helper.cpp)
    target_compile_definitions(console_helper PRIVATE ${PORTALIX_WINDOWS_DEFINITIONS})
    target_link_libraries(console_helper PRIVATE ws2_32 shell32)
    target_link_options(console_helper PRIVATE -static)
endif()

portalix_warn_every_target()
