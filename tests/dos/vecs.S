/*
 * VECS.COM: notes the machine state a program must give back, as one
 * record appended to VECS.BIN: the vectors 00h, 09h, 1Bh, 1Ch, 23h and
 * 24h (offset, segment), DOS's BREAK setting and the cursor's shape (CX
 * of INT 10h AH=03h). "VECS 1" first turns BREAK on and makes the cursor
 * a block (lines 0 to 7), as a user's own might be.
 */
        .intel_syntax noprefix
        .code16
        .text
        .globl _start
_start:
        cmp     byte ptr ds:[0x80], 2
        jb      1f
        cmp     byte ptr ds:[0x82], '1'
        jne     1f
        mov     ax, 0x3301
        mov     dl, 1
        int     0x21
        mov     ah, 0x01
        mov     cx, 0x0007
        int     0x10
1:      lea     di, record
        lea     si, vectors
2:      lodsb
        cmp     al, 0xFF
        je      3f
        mov     ah, 0x35
        push    es
        int     0x21
        mov     ax, es
        pop     es
        mov     [di], bx
        mov     [di+2], ax
        add     di, 4
        jmp     2b
3:      mov     ax, 0x3300
        int     0x21
        mov     [di], dl
        mov     ah, 0x03
        xor     bh, bh
        int     0x10
        mov     [di+1], cx
        mov     ax, 0x3D01              /* open VECS.BIN for writing */
        lea     dx, name
        int     0x21
        jnc     4f
        mov     ah, 0x3C
        xor     cx, cx
        int     0x21
        jc      9f
4:      mov     bx, ax
        mov     ax, 0x4202
        xor     cx, cx
        xor     dx, dx
        int     0x21
        mov     ah, 0x40
        mov     cx, 27
        lea     dx, record
        int     0x21
        mov     ah, 0x3E
        int     0x21
        mov     ax, 0x4C00
        int     0x21
9:      mov     ax, 0x4C01
        int     0x21

vectors: .byte  0x00, 0x09, 0x1B, 0x1C, 0x23, 0x24, 0xFF
name:   .asciz  "VECS.BIN"
record: .space  27
