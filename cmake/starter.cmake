# The game starter DOOM2, put beside the interpreter, which finds it in its
# own folder, so the program reaches the game from any folder without PATH
# set-up. Its parts other than main are a library of their own, for the
# tests; they find the game's files with the PC file names of the
# parameter files, which the core holds.
set(PORTALIX_STARTER_SOURCES
    ${CMAKE_SOURCE_DIR}/tools/starter/game_files.cpp ${CMAKE_SOURCE_DIR}/tools/starter/response_file.cpp
    ${CMAKE_SOURCE_DIR}/tools/starter/engines.cpp ${CMAKE_SOURCE_DIR}/tools/starter/game_start.cpp
    ${CMAKE_SOURCE_DIR}/tools/starter/host_folders.cpp)
add_library(portalix_starter_parts STATIC ${PORTALIX_STARTER_SOURCES})
target_link_libraries(portalix_starter_parts PRIVATE portalix_common portalix_core)
add_executable(portalix-starter)
if(WIN32)
    # DOOM2.CMD beside portalix.exe starts it: cmd.exe would take a
    # DOOM2.EXE before DOOM2.CMD, and the DOS game's DOOM2.EXE may be there.
    target_sources(portalix-starter PRIVATE ${CMAKE_SOURCE_DIR}/tools/starter/starter_main_windows.cpp)
    target_link_options(portalix-starter PRIVATE -static -static-libgcc -static-libstdc++ -municode)
    set_target_properties(portalix-starter PROPERTIES OUTPUT_NAME portalix-doom2)
else()
    target_sources(portalix-starter PRIVATE ${CMAKE_SOURCE_DIR}/tools/starter/starter_main_posix.cpp)
    # The C++ runtime taken as the program takes it.
    target_link_options(portalix-starter PRIVATE ${PORTALIX_CXX_RUNTIME_LINK_OPTIONS})
    set_target_properties(portalix-starter PROPERTIES OUTPUT_NAME DOOM2)
endif()
target_link_libraries(portalix-starter PRIVATE portalix_starter_parts)
