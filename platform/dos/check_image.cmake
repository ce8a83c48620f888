# Checks the linked PORTALIX.COM image before it is written: it must fit
# the 64 KiB segment of a .COM with its bss and stack, and it must need
# nothing the 16-bit target lacks: no run-time helper of libgcc (64-bit
# division and the like), no undefined symbol, no instruction beyond the
# 386. Prints what the image takes.
#
# cmake -DELF=<linked image> -DNM=<nm> -DOBJDUMP=<objdump> -P check_image.cmake

set(budget_bytes 65280) # a .COM's segment less the PSP in front of it

execute_process(COMMAND ${NM} -n ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${ELF}")
endif()

function(symbol_address name out)
    if(NOT symbols MATCHES "([0-9a-fA-F]+) [A-Za-z] ${name}\n")
        message(FATAL_ERROR "${ELF} has no symbol ${name}")
    endif()
    math(EXPR value "0x${CMAKE_MATCH_1}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

symbol_address(__image_end image_end)
symbol_address(__bss_start bss_start)
symbol_address(__bss_end bss_end)
symbol_address(__stack_bottom stack_bottom)
symbol_address(__stack_top stack_top)

math(EXPR file_bytes "${image_end} - 256")
math(EXPR bss_bytes "${bss_end} - ${bss_start}")
math(EXPR stack_bytes "${stack_top} - ${stack_bottom}")
math(EXPR used_bytes "${stack_top} - 256")
math(EXPR free_bytes "${budget_bytes} - ${used_bytes}")
message(STATUS "PORTALIX.COM: ${file_bytes} bytes in the file, ${bss_bytes} bss, "
               "${stack_bytes} stack: ${used_bytes} of ${budget_bytes} bytes, ${free_bytes} left")
if(used_bytes GREATER budget_bytes OR stack_top GREATER 65520)
    message(FATAL_ERROR "PORTALIX.COM is over its budget of ${budget_bytes} bytes")
endif()

string(REGEX MATCHALL "[^\n]* [Uw] [^\n]*" undefined "${symbols}")
if(undefined)
    message(FATAL_ERROR "PORTALIX.COM refers to symbols nothing defines: ${undefined}")
endif()
string(REGEX MATCHALL "__(u?div|u?mod|mul|ashl|ashr|lshr|cmp|ucmp|neg|popcount|clz|ctz|ffs)[sdt]i[23]"
       helpers "${symbols}")
if(helpers)
    message(FATAL_ERROR "PORTALIX.COM needs run-time helpers the target lacks: ${helpers}")
endif()

# The code is 16-bit real mode: decode it as such and look for what a 386
# cannot run (CMOV, BSWAP, CMPXCHG, XADD and CPUID are 486 and later; the
# rest need a Pentium, FPU instructions need a coprocessor we do not ask for).
execute_process(COMMAND ${OBJDUMP} -d -m i8086 -j .text ${ELF} OUTPUT_VARIABLE code)
string(REGEX MATCHALL "\t(cmov[a-z]*|bswap|cmpxchg[a-z0-9]*|xadd|cpuid|rdtsc|rdmsr|wrmsr|invlpg|sysenter|syscall|endbr32|endbr64|movbe|emms|f(ld|st|add|sub|mul|div|com|ucom|init|ninit|wait|nstcw|ldcw|chs|abs|xch|sqrt|rndint|scale)[a-z0-9]*)[ \t\n]"
       beyond "${code}")
if(beyond)
    list(REMOVE_DUPLICATES beyond)
    message(FATAL_ERROR "PORTALIX.COM holds instructions a 386 without coprocessor lacks: ${beyond}")
endif()
