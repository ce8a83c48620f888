# The machine-level pieces the C++ side cannot express: the interrupt
# handlers, the call of a BIOS or DOS service with a full register set,
# copies between segments and the idle wait.
#
# A handler can interrupt DOS, the BIOS or another program, so it relies
# on nothing but CS: everything it touches is addressed through CS, which
# in the one-segment .COM is also our data segment.

    .code16
    .text

# Keyboard, INT 9: notes any key going down (make codes are below 80h;
# break codes, E0h/E1h prefixes and the controller's answers are not),
# Shift, Ctrl, Alt and the lock keys included, then hands the key to the
# handler found at start-up, which reads it again and fills the buffer.
    .globl dos_keyboard_handler
dos_keyboard_handler:
    pushw %ax
    inb $0x60, %al
    testb $0x80, %al
    jnz 1f
    movb $1, %cs:dos_key_went_down
1:  popw %ax
    ljmp *%cs:dos_previous_keyboard_handler

# Timer tick, INT 1Ch: our own count, which never jumps back at midnight
# the way the BIOS count at 0040:006Ch does.
    .globl dos_tick_handler
dos_tick_handler:
    addl $1, %cs:dos_tick_count
    ljmp *%cs:dos_previous_tick_handler

# Ctrl-Break, INT 1Bh: the BIOS has emptied its buffer and stores the key
# as code 0, scan 0; the flag covers a BIOS that does not. Not handed on:
# DOS would turn it into its own break handling.
    .globl dos_break_handler
dos_break_handler:
    movb $1, %cs:dos_break_pressed
    iret

# Ctrl-C seen by DOS, INT 23h: the program carries on; the key itself
# reaches the line input through the keyboard buffer.
    .globl dos_control_c_handler
dos_control_c_handler:
    iret

# Critical error, INT 24h: no abort-retry-fail question. The error code
# (DI's low byte) is kept for the file services, and the call is failed;
# DOS 2 knows no Fail, so there it is ignored and the kept code decides.
    .globl dos_critical_error_handler
dos_critical_error_handler:
    movw %di, %ax
    movb $1, %ah
    movw %ax, %cs:dos_critical_error
    movb $3, %al
    cmpb $3, %cs:dos_major_version
    jae 1f
    xorb %al, %al
1:  iret

# Divide fault, INT 0: becomes a failure report. The fault can only come
# from our own code, but SS is checked all the same; the report needs a
# stack of ours and the keyboard, so interrupts go back on.
    .globl dos_divide_handler
dos_divide_handler:
    cli
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ss, %bx
    cmpw %ax, %bx
    je 1f
    movw %ax, %ss
    movl $fault_stack_top, %esp
1:  andl $0xFFFF, %esp
    sti
    cld
    calll dos_divide_fault
2:  hlt
    jmp 2b

# void dos_call(uint8_t vector, DosRegisters* registers): INT 10h, 16h or
# 21h with AX, BX, CX, DX, SI, DI and ES from the record, which gets them
# back with the flags. DS stays ours. SS:SP is kept in CS-addressable
# memory and taken back from there: EXEC on DOS 2 returns with every
# register but CS:IP clobbered, the stack included, so nothing may be
# pushed or popped between the service and that restore.
    .globl dos_call
dos_call:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movl 24(%esp), %eax
    movl 28(%esp), %ebx
    movb %al, %cs:call_vector
    movw %bx, %cs:call_registers
    movw %ss, %cs:saved_ss
    movl %esp, %cs:saved_esp
    movw 12(%bx), %es
    movw (%bx), %ax
    movw 4(%bx), %cx
    movw 6(%bx), %dx
    movw 8(%bx), %si
    movw 10(%bx), %di
    movw 2(%bx), %bx
    cmpb $0x21, %cs:call_vector
    je 1f
    cmpb $0x10, %cs:call_vector
    je 2f
    int $0x16
    jmp 3f
1:  int $0x21
    jmp 3f
2:  int $0x10
3:  movw %ax, %cs:result_ax
    lahf
    movb %ah, %cs:result_flags
    cli
    movw %cs:saved_ss, %ss
    movl %cs:saved_esp, %esp
    sti
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw %bx, %ax
    movw call_registers, %bx
    movw %ax, 2(%bx)
    movw result_ax, %ax
    movw %ax, (%bx)
    movw %cx, 4(%bx)
    movw %dx, 6(%bx)
    movw %si, 8(%bx)
    movw %di, 10(%bx)
    movw %es, 12(%bx)
    movb result_flags, %al
    movb %al, 14(%bx)
    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

# void dos_far_copy(uint16_t to_segment, uint16_t to_offset,
#                   uint16_t from_segment, uint16_t from_offset, uint16_t count)
    .globl dos_far_copy
dos_far_copy:
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movw 16(%esp), %es
    movw 20(%esp), %di
    movw 28(%esp), %si
    movw 32(%esp), %cx
    movw 24(%esp), %ds
    cld
    rep movsb
    popw %es
    popw %ds
    popl %edi
    popl %esi
    retl

# uint16_t dos_code_segment(void)
    .globl dos_code_segment
dos_code_segment:
    xorl %eax, %eax
    movw %cs, %ax
    retl

# void dos_idle(void): sleeps until the next interrupt unless a key went
# down already. STI takes effect after the HLT has begun, so a key that
# comes between the test and the halt still wakes it.
    .globl dos_idle
dos_idle:
    cli
    cmpb $0, dos_key_went_down
    jne 1f
    cmpb $0, dos_break_pressed
    jne 1f
    sti
    hlt
    retl
1:  sti
    retl

    .data
    .balign 4
    .globl dos_previous_keyboard_handler, dos_previous_tick_handler
dos_previous_keyboard_handler:
    .long 0
dos_previous_tick_handler:
    .long 0
    .globl dos_tick_count
dos_tick_count:
    .long 0
    .globl dos_critical_error
dos_critical_error:
    .word 0
    .globl dos_key_went_down, dos_break_pressed
dos_key_went_down:
    .byte 0
dos_break_pressed:
    .byte 0
saved_esp:
    .long 0
saved_ss:
    .word 0
call_registers:
    .word 0
result_ax:
    .word 0
call_vector:
    .byte 0
result_flags:
    .byte 0

    .bss
    .balign 16
fault_stack:
    .space 1024
fault_stack_top:

    .section .note.GNU-stack, "", @progbits
