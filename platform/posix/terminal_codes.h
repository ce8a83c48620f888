// The escape sequences the screen is drawn with, worked out once at start
// from terminfo (xterm's own where terminfo has none) so that drawing a
// frame is nothing but table look-ups.
#pragma once
#include <cstdint>
#include <string>

#include "console/screen.h"

struct TerminalCodes {
    // Cursor addressing for every cell of the grid, [row - 1][column - 1].
    std::string cursorTo[Screen::rows][Screen::columns];
    // For every PC attribute byte: plain colours first, then its own
    // foreground, background and blink, so it never depends on the last.
    std::string attribute[256];
    // Each PC character as the UTF-8 of the glyph it shows.
    std::string glyph[256];
    std::string hideCursor;
    std::string showCursor;
    std::string underlineShape;
    std::string halfShape;
    // The terminal's own cursor shape, as the user had it.
    std::string defaultShape;
    std::string clearAll;
    std::string plainColors;
    std::string bell;
};

// xterm's sequences with 16 colours; for terminals terminfo does not know.
TerminalCodes xtermCodes();
// The codes for a terminal type (nullptr: $TERM) on fd, from terminfo
// where the entry has them and xterm's otherwise.
TerminalCodes terminalCodes(const char* terminalType, int fd);

// The ANSI colour number (0 black, 1 red, ... 7 white) that shows the PC
// colour number 0..7 (0 black, 1 blue, ... 7 light grey).
uint8_t ansiColor(uint8_t pcColor);
