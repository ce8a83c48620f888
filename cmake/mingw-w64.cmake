# Cross-building for 64-bit Windows with Debian's mingw-w64 (the package
# g++-mingw-w64-x86-64). Programs built here run on the build machine
# under Wine, which is how the tests start them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PORTALIX_MINGW_PREFIX x86_64-w64-mingw32)
# The compilers of the POSIX thread model: GoogleTest needs std::mutex,
# which the Win32 model's library lacks. Linked statically, the program
# still needs no DLL.
set(CMAKE_C_COMPILER ${PORTALIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PORTALIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PORTALIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PORTALIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
