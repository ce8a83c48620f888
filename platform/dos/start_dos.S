# The entry of PORTALIX.COM. DOS jumps here with CS = DS = ES = SS = the
# PSP's segment. Before anything of the C++ side runs, the version and the
# memory are checked on the stack DOS gave us, since bss and our own stack
# may lie beyond the memory block DOS offers; then bss is zeroed, the stack
# set, the static constructors run and main called.
#
# C++ functions are compiled with -m16: they are 32-bit code with operand
# size prefixes, called with calll and returning with retl.

    .code16
    .section .text.entry, "ax"
    .globl _start
_start:
    movb $0x30, %ah                 # AL = major version, AH = minor
    int $0x21
    cmpb $2, %al
    jae 1f
    int $0x20                       # DOS 1 has no handles and no exit code: end quietly
1:  movb %al, dos_major_version
    movb %ah, dos_minor_version

    # The program keeps only its own image, bss and stack; the rest of the
    # machine stays free for the game. ES is the PSP here.
    movw $__image_paragraphs, %bx
    movb $0x4A, %ah
    int $0x21
    setc memory_short

    movb dos_major_version, %ah
    movb dos_minor_version, %al
    cmpw $0x020A, %ax
    jae 2f
    movw $version_text, %dx
    movw $version_length, %cx
    jmp startup_failure
2:  cmpb $0, memory_short
    je 3f
    movw $memory_text, %dx
    movw $memory_length, %cx
    jmp startup_failure

3:  cli
    movw %cs, %ax
    movw %ax, %ss
    movl $__stack_top, %esp         # the upper half of ESP must be 0: C++ addresses through it
    sti
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    xorl %eax, %eax
    xorl %ebx, %ebx
    xorl %ecx, %ecx
    xorl %edx, %edx
    xorl %esi, %esi
    xorl %edi, %edi
    xorl %ebp, %ebp

    movw $__init_array_start, %si
4:  cmpw $__init_array_end, %si
    jae 5f
    movl (%si), %eax
    calll *%eax
    addw $4, %si
    jmp 4b

5:  calll main
    movb $0x4C, %ah                 # main's result in AL, should it ever return
    int $0x21

# A start-up failure: CR LF, the text at DX (CX bytes), CR LF on standard
# output, then the end with the failure exit code. Nothing has been taken
# over yet, so nothing needs to be given back.
startup_failure:
    pushw %cx
    pushw %dx
    call write_line_end
    popw %dx
    popw %cx
    movw $1, %bx
    movb $0x40, %ah
    int $0x21
    call write_line_end
    movw $0x4C01, %ax
    int $0x21

write_line_end:
    movw $line_end, %dx
    movw $2, %cx
    movw $1, %bx
    movb $0x40, %ah
    int $0x21
    ret

    .section .rodata
line_end:
    .ascii "\r\n"
version_text:
    .ascii "Requires DOS 2.10 or later"
    version_length = . - version_text
memory_text:
    .ascii "Out of memory"
    memory_length = . - memory_text

    .data
    .globl dos_major_version, dos_minor_version
dos_major_version:
    .byte 0
dos_minor_version:
    .byte 0
memory_short:
    .byte 0

    .section .note.GNU-stack, "", @progbits
