/*
 * IDLE.COM: waits for ever without printing anything, so the screen that
 * the program under test left stays as it was for the harness to read.
 * The interrupts stay on: the serial snapshots keep working while it waits.
 */
        .intel_syntax noprefix
        .code16
        .text
        .globl _start
_start:
        sti
1:      hlt
        jmp     1b
