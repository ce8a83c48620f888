// The escape sequences the screen is drawn with, taken at start from
// terminfo (xterm's own where terminfo has none). Those with numbers in
// them (cursor addresses, colours) are filled in when a frame needs them:
// working out all 2,000 cursor addresses and 256 colour pairs up front
// cost more than a whole frame and held up the first screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen.h"

// A capability with numeric parameters (terminfo's %p1 and %p2). The plain
// ANSI forms (numbers in decimal, perhaps counted from 1) are filled in
// here directly; any other goes through terminfo's formatter.
class ParameterCode {
public:
    ParameterCode() = default;
    explicit ParameterCode(const char* pattern);

    bool empty() const { return pattern_.empty(); }
    void append(std::string& out, int first, int second = 0) const;
    std::string operator()(int first, int second = 0) const;

private:
    // Codes through terminfo's formatter (setaf and setab of most entries)
    // are kept as they are first filled in for the small numbers colours
    // use: formatting them anew for every cell of a frame took more than
    // the rest of the first frame's work together.
    static constexpr int keptNumbers = 16;

    void appendPlain(std::string& out, int first, int second) const;
    void appendFormatted(std::string& out, int first, int second) const;

    std::string pattern_;
    bool plain_ = false; // nothing but text, %i, %p1%d, %p2%d and %%
    mutable std::string kept_[keptNumbers];
    mutable bool isKept_[keptNumbers] = {};
};

// Cursor addressing for every cell of the grid, [row - 1][column - 1].
class CursorAddressing {
public:
    class Row {
    public:
        Row(const ParameterCode& code, int row) : code_(code), row_(row) {}
        std::string operator[](int column) const { return code_(row_, column); }

    private:
        const ParameterCode& code_;
        int row_ = 0;
    };

    Row operator[](int row) const { return Row{code, row}; }
    // terminfo's cup: the row, then the column, both counted from 0.
    ParameterCode code;
};

struct TerminalCodes {
    // The colours of a PC attribute byte: plain colours first, then its own
    // foreground, background and blink, so that it never depends on the last.
    std::string attribute(uint8_t pcAttribute) const;
    // The shortest code from the colours of attribute `from` (-1: not
    // known) to those of `to`: only the colours that differ where nothing
    // has to be switched off, the whole code of `to` otherwise.
    std::string attributeChange(int from, uint8_t to) const;
    // True when the attribute's code sets colours only, so that a cell the
    // terminal erases in it (under backColorErase) is the very cell a
    // blank written in it would be: no blink, no bold.
    bool colorsOnly(uint8_t pcAttribute) const;

    CursorAddressing cursorTo;
    // Each PC character as the UTF-8 of the glyph it shows.
    std::string glyph[256];
    std::string hideCursor;
    std::string showCursor;
    // Shows the cursor again and nothing else, its shape and blink as they
    // were; empty where only showCursor can bring it back (a terminal that
    // hides it by other means than DEC's visibility mode). showCursor may
    // set the terminal's own shape and blink again, which then has to be
    // put right after it.
    std::string revealCursor;
    // The cursor shapes, where the terminal's entry describes them (and
    // xterm's for a terminal terminfo does not know); all three are empty
    // where it does not, and the shape is then never changed.
    std::string underlineShape;
    std::string halfShape;
    // The terminal's own cursor shape, as the user had it: terminfo's Se.
    std::string defaultShape;
    // The cursor visible with the shape and blink the user had; the shape
    // first, since setting a shape may start the blinking that cnorm stops.
    std::string givenBackCursor() const { return defaultShape + showCursor; }
    // The keypad's application mode (smkx and rmkx): the cursor and
    // editing keys then send what the entry lists for them, which some
    // terminals (st) only do in that mode.
    std::string keypadOn;
    std::string keypadOff;
    // Clears the whole terminal and puts the cursor in its top-left corner.
    std::string clearAll;
    std::string plainColors;
    std::string bell;

    // Colours through terminfo's setaf/setab (ANSI numbers); where they
    // are empty, xterm's SGR with the bright colours as 90..97. A direct-
    // colour entry's setaf takes an RGB value, not a palette number, so
    // there the PC colours go out as xterm's SGR, the palette's sixteen.
    ParameterCode setForeground;
    ParameterCode setBackground;
    int colors = 16;
    std::string bold; // the bright foregrounds where there are fewer than 16 colours
    std::string blink;

    // Shorter ways about the screen; each is empty where the terminal
    // lacks it, and is then not used.
    std::string home;              // home: to the top-left corner
    std::string carriageReturn;    // cr: to the row's first column
    std::string lineDown;          // cud1: one row down, the column kept
    std::string cursorRight;       // cuf1
    ParameterCode cursorRightBy;   // cuf: %p1 columns to the right
    ParameterCode cursorToColumn;  // hpa: to column %p1, counted from 0
    std::string eraseToLineEnd;    // el
    std::string eraseToScreenEnd;  // ed
    ParameterCode eraseCharacters; // ech: %p1 cells from the cursor on
    ParameterCode scrollRegion;    // csr: rows %p1 to %p2, counted from 0
    std::string insertLine;        // il1: the rows from the cursor's down by one
    std::string deleteLine;        // dl1: the rows below the cursor's up by one
    // ind: on the bottom row, the terminal's rows up by one, the top one
    // into its scrollback.
    std::string scrollForward;
    // Erasing, inserting and deleting fill with the current background
    // colour (terminfo's bce); elsewhere with the terminal's default colours.
    bool backColorErase = false;
    // False for a terminal whose entry has no cursor addressing (cup), such
    // as "dumb": no screen can be drawn on it.
    bool placesCursor = true;
};

// xterm's sequences with 16 colours; for terminals terminfo does not know.
TerminalCodes xtermCodes();
// The codes for a terminal type (nullptr: $TERM), from its terminfo entry
// where the entry has them and xterm's otherwise.
TerminalCodes terminalCodes(const char* terminalType);

// The size of the terminal on fd in cells; 0 for what it does not tell.
struct TerminalSize {
    int rows = 0;
    int columns = 0;
};
TerminalSize terminalSize(int fd);

// The ANSI colour number (0 black, 1 red, ... 7 white) that shows the PC
// colour number 0..7 (0 black, 1 blue, ... 7 light grey).
uint8_t ansiColor(uint8_t pcColor);
