/* A .COM program: one flat image loaded at offset 100h of its segment. */
OUTPUT_FORMAT(binary)
SECTIONS
{
    . = 0x100;
    .text : { *(.text) *(.rodata*) *(.data) *(.bss) }
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame) }
}
