// The reference screen's cells as the command screen keeps them: code
// page 437 characters and PC attributes, with the terminal's default
// colours standing for those the command started in.
#pragma once
#include <cstdint>
#include <utility>

#include "console/screen.h"
#include "platform/common/cp437.h"
#include "tests/common/reference_screen.h"

inline uint8_t pcCharacterOf(uint32_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<uint8_t>(code);
    for (int pc = 1; pc < 0x20; ++pc) {
        if (cp437ToUnicode[pc] == code) return static_cast<uint8_t>(pc);
    }
    if (cp437ToUnicode[0x7F] == code) return 0x7F;
    const uint8_t high = cp437FromUnicode(code);
    return high != 0 ? high : '?';
}

// The default, or one of the 16 colours an attribute can hold: colours
// beyond them are libvterm's own business.
inline bool inPcColours(const ReferenceCell& cell) {
    const auto plain = [](int colour) { return colour >= -1 && colour < 16; };
    return plain(cell.foreground) && plain(cell.background);
}

// ANSI's order of colours has blue and red where the PC's has them swapped.
inline uint8_t pcColourOf(int colour, uint8_t start) {
    if (colour < 0) return start;
    const uint8_t index = static_cast<uint8_t>(colour);
    return static_cast<uint8_t>((index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2));
}

inline Cell pcCellOf(const ReferenceCell& cell, uint8_t startAttribute) {
    uint8_t foreground = pcColourOf(cell.foreground, startAttribute & 0x0F);
    uint8_t background = pcColourOf(cell.background, (startAttribute >> 4) & 0x07);
    if ((cell.flags & ReferenceCell::bold) != 0) foreground |= 8;
    if ((cell.flags & ReferenceCell::reverse) != 0) std::swap(foreground, background);
    const bool blink = (cell.flags & ReferenceCell::blink) != 0;
    return Cell{pcCharacterOf(cell.codePoint),
                static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | (blink ? 0x80 : 0))};
}

// From 1, as the screen counts; past the last column (where the next
// character wraps) the cursor shows on it.
inline Position pcCursorOf(const ReferenceScreen& screen) {
    const int column = screen.cursorColumn();
    return Position{static_cast<uint8_t>(screen.cursorRow() + 1),
                    static_cast<uint8_t>(column < Screen::columns ? column + 1 : Screen::columns)};
}
