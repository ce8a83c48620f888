/*
 * TAIL.COM: a command interpreter stand-in (set as COMSPEC) that keeps
 * the command tail it was started with: the length byte at PSP:80h, the
 * characters and the carriage return go byte for byte into TAIL.BIN. The
 * PSP holds 128 bytes of tail, so after 127 characters there is no room
 * for the carriage return, and TAIL.BIN ends with the characters.
 */
        .intel_syntax noprefix
        .code16
        .text
        .globl _start
_start:
        mov     ah, 0x3C                /* create TAIL.BIN */
        xor     cx, cx
        lea     dx, name
        int     0x21
        jc      1f
        mov     bx, ax
        mov     cl, ds:[0x80]
        xor     ch, ch
        add     cx, 2                   /* the length byte and the CR too */
        cmp     cx, 128
        jbe     2f
        mov     cx, 128                 /* the PSP ends there */
2:
        mov     dx, 0x80
        mov     ah, 0x40
        int     0x21
        mov     ah, 0x3E
        int     0x21
        mov     ax, 0x4C00
        int     0x21
1:      mov     ax, 0x4C01
        int     0x21

name:   .asciz  "TAIL.BIN"
