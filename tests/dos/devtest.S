/*
 * DEVTEST.COM: a stand-in for the program under test, to check the
 * harness itself. It paints a title in colour, then echoes every key it
 * reads through INT 16h on row 3 (yellow on red) with the BIOS cursor
 * behind it, and ends with exit code 3 on "q".
 */
        .intel_syntax noprefix
        .code16
        .text
        .globl _start
_start:
        cld
        mov     ax, 0xB800
        mov     es, ax
        xor     di, di
        mov     ax, 0x0720              /* blank, light grey on black */
        mov     cx, 2000
        rep stosw
        lea     si, title
        mov     di, 2 * 10              /* row 1, column 11 */
        mov     ah, 0x1E                /* yellow on blue */
1:      lodsb
        test    al, al
        jz      2f
        stosw
        jmp     1b
2:      mov     di, 160 * 2             /* row 3, column 1 */
3:      mov     ax, di
        mov     bl, 160
        div     bl                      /* al: row, ah: 2 * column */
        mov     dh, al
        mov     dl, ah
        shr     dl, 1
        mov     ah, 2
        xor     bh, bh
        int     0x10                    /* the cursor behind the echo */
        xor     ah, ah
        int     0x16
        cmp     al, 'q'
        je      4f
        mov     ah, 0x4E                /* yellow on red */
        stosw
        jmp     3b
4:      mov     ax, 0x4C03
        int     0x21

title:  .asciz  "DEVTEST READY"
