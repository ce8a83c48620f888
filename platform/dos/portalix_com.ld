/* PORTALIX.COM: one 64 KiB segment (CS = DS = ES = SS = the PSP's), the
   file loaded at offset 0x100 behind the PSP. Only the entry, the code,
   the read-only data, the constructors table and the data are stored in
   the file; bss and the stack follow it in memory and are set up by the
   start-up. Everything must end below 0xFFF0: a pointer past 64 KiB would
   not reach the segment's next byte but fault or wrap. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__stack_bytes = DEFINED(STACK_BYTES) ? STACK_BYTES : 8192;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.entry))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .init_array : ALIGN(4) {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : ALIGN(4) {
        *(.data .data.*)
    }
    __image_end = .;

    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    . = ALIGN(16);
    __stack_bottom = .;
    . += __stack_bytes;
    __stack_top = .;
    /* The memory block the program keeps, counted from the PSP. */
    __image_paragraphs = (__stack_top + 15) / 16;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .dtors)
        *(.got .got.plt .plt .interp .dynamic .dynsym .dynstr .hash .gnu.hash .rel.*)
    }
}

ASSERT(__stack_top <= 0xFFF0, "PORTALIX.COM does not fit in one 64 KiB segment")
ASSERT(_start == 0x100, "the entry must be the first byte of the file")
