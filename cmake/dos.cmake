# The MS-DOS build: PORTALIX.COM, a flat .COM file made with the host's own
# g++ and binutils. The code is 16-bit real mode for a 386 (-m16), linked
# at offset 0x100 of one 64 KiB segment by platform/dos/portalix_com.ld,
# with the start-up and interrupt handlers of platform/dos/*_dos.S and no
# C or C++ library at all. Configured on its own (the "dos" preset), so the
# host build and its test dependencies are not involved.

set(PORTALIX_DOS_STRING_SPACE_BYTES 14336 CACHE STRING "Bytes of the string space in PORTALIX.COM")
# main alone holds the console (its screen and keyboard buffer), some 4.7 KB;
# a command started from a PWAD prompt or a failure report under a parameter
# file adds another 1.5 KB, and interrupts run on it too.
set(PORTALIX_DOS_STACK_BYTES 8192 CACHE STRING "Bytes of the stack of PORTALIX.COM")

# The host compiler drives the assembler too, so both halves come from
# the same toolchain.
set(CMAKE_ASM_COMPILER ${CMAKE_CXX_COMPILER})
enable_language(ASM)
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set(CMAKE_CXX_FLAGS_${config} "")
    set(CMAKE_ASM_FLAGS_${config} "")
endforeach()

# Every target here is built as the core is (PORTALIX_FREESTANDING_FLAGS of
# cmake/core.cmake, which the freestanding check compiles with too).
target_compile_definitions(portalix_core PUBLIC
    PORTALIX_STRING_SPACE_BYTES=${PORTALIX_DOS_STRING_SPACE_BYTES})
target_compile_options(portalix_core PUBLIC $<$<COMPILE_LANGUAGE:CXX>:${PORTALIX_FREESTANDING_FLAGS}>)

file(GLOB PORTALIX_DOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/*_dos.cpp)
add_library(portalix_dos STATIC ${PORTALIX_DOS_SOURCES})
target_link_libraries(portalix_dos PRIVATE portalix_core)

file(GLOB PORTALIX_DOS_ASSEMBLY CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/dos/*_dos.S)
set(PORTALIX_DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/portalix_com.ld)

# The linked image is an ELF file with the .COM's addresses; objcopy makes
# the .COM of it once it has passed the checks.
add_executable(portalix app/main_dos.cpp ${PORTALIX_DOS_ASSEMBLY})
set_target_properties(portalix PROPERTIES OUTPUT_NAME PORTALIX.ELF
    LINK_DEPENDS ${PORTALIX_DOS_LINKER_SCRIPT})
target_compile_options(portalix PRIVATE $<$<COMPILE_LANGUAGE:ASM>:${PORTALIX_DOS_TARGET_FLAGS}>)
target_link_libraries(portalix PRIVATE portalix_dos portalix_core)
target_link_options(portalix PRIVATE
    ${PORTALIX_DOS_TARGET_FLAGS} -nostdlib -static -no-pie
    # Before the script, which takes the stack size from it.
    -Wl,--defsym,STACK_BYTES=${PORTALIX_DOS_STACK_BYTES}
    -Wl,-T,${PORTALIX_DOS_LINKER_SCRIPT}
    -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments
    -Wl,-Map,${CMAKE_BINARY_DIR}/PORTALIX.MAP)

find_program(PORTALIX_OBJCOPY NAMES objcopy REQUIRED)
find_program(PORTALIX_NM NAMES nm REQUIRED)
find_program(PORTALIX_OBJDUMP NAMES objdump REQUIRED)
set(PORTALIX_COM ${CMAKE_BINARY_DIR}/PORTALIX.COM)
add_custom_command(OUTPUT ${PORTALIX_COM}
    COMMAND ${CMAKE_COMMAND} -DELF=$<TARGET_FILE:portalix> -DNM=${PORTALIX_NM}
            -DOBJDUMP=${PORTALIX_OBJDUMP} -P ${CMAKE_SOURCE_DIR}/platform/dos/check_image.cmake
    COMMAND ${PORTALIX_OBJCOPY} -O binary $<TARGET_FILE:portalix> ${PORTALIX_COM}
    DEPENDS portalix ${CMAKE_SOURCE_DIR}/platform/dos/check_image.cmake
    COMMENT "Checking the image and writing PORTALIX.COM"
    VERBATIM)
add_custom_target(portalix_com ALL DEPENDS ${PORTALIX_COM})

# The end-to-end suite, PORTALIX.COM in DOSBox under Xvfb (ctest --preset
# dos); it runs its own DOSBoxes side by side. Without the program it
# reports 77, a skip.
enable_testing()
add_test(NAME dos_end_to_end COMMAND sh ${CMAKE_SOURCE_DIR}/tests/dos/run_all.sh ${PORTALIX_COM})
set_tests_properties(dos_end_to_end PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)

portalix_finish_targets()
