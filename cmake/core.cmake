# The core, the same on every platform: the console services, the settings,
# the setting editors and the program flow, in the one library every build
# links, portalix_core. The freestanding check takes its list of sources,
# with the flags below, from here.
set(PORTALIX_CORE_FOLDERS console settings editors launcher)
set(PORTALIX_CORE_SOURCES)
foreach(folder ${PORTALIX_CORE_FOLDERS})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND PORTALIX_CORE_SOURCES ${folder_sources})
endforeach()
list(SORT PORTALIX_CORE_SOURCES)

add_library(portalix_core STATIC ${PORTALIX_CORE_SOURCES})

# The core as PORTALIX.COM runs it: 16-bit real mode for a 386, no C or
# C++ library, no run time at all.
set(PORTALIX_DOS_TARGET_FLAGS -m16 -march=i386)
set(PORTALIX_FREESTANDING_FLAGS
    ${PORTALIX_DOS_TARGET_FLAGS} -Os -ffreestanding -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-pie -nostdlib
    # Debian's defaults that need a run time or newer instructions.
    -fno-stack-protector -fcf-protection=none -fno-stack-clash-protection
    # 4-byte stack alignment is all a 386 wants, and it saves stack and code.
    -mpreferred-stack-boundary=2
    -ffunction-sections -fdata-sections)
