/*
 * SCRSEND.COM: a resident helper that sends the text screen out over COM1.
 *
 * The harness writes a byte, the request, into the serial line (DOSBox's
 * null modem, a TCP connection to the harness). The UART raises IRQ 4 and
 * the handler below answers with one snapshot of the display:
 *
 *   "PXS", the request byte         4 bytes: the harness matches each
 *                                   answer to its latest request
 *   BIOS 40:49 mode                 1 byte
 *   BIOS 40:4A columns              2 bytes, little-endian
 *   BIOS 40:84 rows less one        1 byte
 *   BIOS 40:50 cursor of page 0     2 bytes: column, row
 *   BIOS 40:62 active page          1 byte
 *   CRTC registers 0Ah to 0Fh       6 bytes: cursor start, cursor end,
 *                                   start address high, low, cursor
 *                                   location high, low
 *   the characters of B800:0000     2000 cells, packed (send_plane)
 *   the attributes                  2000 cells, packed
 *   "END", sum of the 4000 bytes    4 bytes
 *
 * Why the serial port: the program under test takes the keyboard and the
 * timer over and waits inside the BIOS, so a key or a tick of our own
 * would either be stolen from it or need its handlers to pass it on; the
 * serial interrupt belongs to no one else. The handler touches nothing but
 * the UART, the interrupt controller's end-of-interrupt and a read of the
 * CRTC (whose index register it puts back), so the screen, the keys and
 * DOS are left alone. It enables interrupts while it sends, so the timer
 * tick and the keyboard keep running during the transfer.
 */
        .intel_syntax noprefix
        .code16
        .text
        .globl _start
_start:
        jmp     install

        .set COM1, 0x3F8
busy:   .byte   0
request: .byte  0                       /* the last byte received */

serial_isr:
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        cld
        xor     bl, bl                  /* bl: a request was seen */
        mov     dx, COM1 + 5            /* line status */
1:      in      al, dx
        test    al, 1                   /* data ready? */
        jz      2f
        mov     dx, COM1
        in      al, dx
        mov     dx, COM1 + 5
        mov     cs:request, al
        mov     bl, 1
        jmp     1b
2:      mov     dx, COM1 + 2            /* reading IIR settles any other cause */
        in      al, dx
        mov     al, 0x20                /* end of interrupt */
        out     0x20, al
        test    bl, bl
        jz      3f
        cmp     byte ptr cs:busy, 0
        jne     3f
        mov     byte ptr cs:busy, 1
        sti
        call    send_snapshot
        cli
        mov     byte ptr cs:busy, 0
3:      pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        iret

/* Sends al once the transmitter holding register is empty. */
send_byte:
        push    si
        push    dx
        push    cx
        push    bx
        mov     bl, al
        mov     dx, COM1 + 5
        mov     ch, 0                   /* give up after 256 * 65536 polls */
4:      mov     si, 0
5:      in      al, dx
        test    al, 0x20
        jnz     6f
        dec     si
        jnz     5b
        dec     ch
        jnz     4b
        jmp     7f
6:      mov     al, bl
        mov     dx, COM1
        out     dx, al
7:      pop     bx
        pop     cx
        pop     dx
        pop     si
        ret

/* Sends cx bytes from ds:si. */
send_block:
        lodsb
        call    send_byte
        loop    send_block
        ret

/* Sends CRTC register al, keeping the index register as it was. */
send_crtc:
        push    ax
        mov     dx, 0x3D4
        in      al, dx
        mov     ah, al                  /* the index the program had selected */
        pop     bx
        mov     al, bl
        out     dx, al
        inc     dx
        in      al, dx
        dec     dx
        xchg    al, ah
        out     dx, al
        mov     al, ah
        jmp     send_byte

send_snapshot:
        push    cs
        pop     ds
        lea     si, magic
        mov     cx, 3
        call    send_block
        mov     al, cs:request
        call    send_byte
        mov     ax, 0x40
        mov     ds, ax
        mov     si, 0x49
        mov     cx, 3
        call    send_block              /* mode, columns */
        mov     si, 0x84
        mov     cx, 1
        call    send_block              /* rows less one */
        mov     si, 0x50
        mov     cx, 2
        call    send_block              /* cursor of page 0 */
        mov     si, 0x62
        mov     cx, 1
        call    send_block              /* active page */
        mov     al, 0x0A
8:      push    ax
        call    send_crtc
        pop     ax
        inc     al
        cmp     al, 0x10
        jb      8b
        mov     ax, 0xB800
        mov     ds, ax
        xor     si, si                  /* the characters */
        call    send_plane
        inc     si                      /* the attributes */
        call    send_plane
        xor     si, si
        mov     cx, 4000
        xor     ah, ah                  /* the sum of all 4000 bytes */
9:      lodsb
        add     ah, al
        loop    9b
        push    ax
        push    cs
        pop     ds
        lea     si, trailer
        mov     cx, 3
        call    send_block
        pop     ax
        mov     al, ah
        jmp     send_byte

/*
 * Sends the 2000 bytes at ds:si, ds:si+2, ... packed: a byte c below 128
 * is followed by c+1 bytes as they are; a byte c from 128 on is followed
 * by one byte that stands c-125 times (3 to 130). A screen is mostly runs
 * of blanks in one colour, so this sends a few hundred bytes instead of
 * 2000 at the serial line's 11,520 bytes a second.
 */
send_plane:
        xor     bx, bx                  /* bx: index of the next cell */
10:     cmp     bx, 2000
        jae     14f
        call    run_length
        cmp     cx, 3
        jb      11f
        mov     al, cl
        add     al, 125
        call    send_byte
        call    cell_at
        call    send_byte
        add     bx, cx
        jmp     10b
11:     mov     dx, bx                  /* dx: first cell of the literal piece */
12:     cmp     bx, 2000
        jae     13f
        mov     ax, bx
        sub     ax, dx
        cmp     ax, 128
        jae     13f
        call    run_length
        cmp     cx, 3
        jae     13f
        inc     bx
        jmp     12b
13:     mov     cx, bx
        sub     cx, dx
        mov     al, cl
        dec     al
        call    send_byte
        push    bx
        mov     bx, dx
15:     call    cell_at
        call    send_byte
        inc     bx
        loop    15b
        pop     bx
        jmp     10b
14:     ret

/* cx: how often the byte of cell bx stands in a row from there, 1 to 130. */
run_length:
        push    bx
        push    ax
        call    cell_at
        mov     ah, al
        mov     cx, 1
16:     inc     bx
        cmp     bx, 2000
        jae     17f
        cmp     cx, 130
        jae     17f
        call    cell_at
        cmp     al, ah
        jne     17f
        inc     cx
        jmp     16b
17:     pop     ax
        pop     bx
        ret

/* al: the byte of cell bx of the plane at ds:si. */
cell_at:
        mov     di, bx
        shl     di, 1
        add     di, si
        mov     al, [di]
        ret

magic:  .ascii  "PXS"
trailer: .ascii "END"

resident_end:

install:
        mov     ax, 0x250C              /* IRQ 4 vector: our handler */
        lea     dx, serial_isr
        int     0x21
        mov     dx, COM1 + 3
        mov     al, 0x80                /* divisor latch: 115200 baud */
        out     dx, al
        mov     dx, COM1
        mov     al, 1
        out     dx, al
        inc     dx
        xor     al, al
        out     dx, al
        mov     dx, COM1 + 3
        mov     al, 0x03                /* 8 data bits, no parity, 1 stop bit */
        out     dx, al
        mov     dx, COM1 + 2
        mov     al, 0x07                /* FIFO on and emptied, interrupt at 1 byte */
        out     dx, al
        mov     dx, COM1 + 4
        mov     al, 0x0B                /* DTR, RTS, OUT2 (lets the IRQ through) */
        out     dx, al
        mov     dx, COM1
        in      al, dx                  /* drop anything received so far */
        mov     dx, COM1 + 5
        in      al, dx
        mov     dx, COM1 + 6
        in      al, dx
        mov     dx, COM1 + 1
        mov     al, 0x01                /* interrupt on received data only */
        out     dx, al
        in      al, 0x21
        and     al, 0xEF                /* unmask IRQ 4 */
        out     0x21, al
        mov     dx, offset resident_end + 15
        mov     cl, 4
        shr     dx, cl
        mov     ax, 0x3100              /* stay resident, exit code 0 */
        int     0x21
