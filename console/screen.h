// The 80x25 colour text screen: cells of a character and an attribute, the
// print position with its pending column 81, the current colours, and the
// print rules every screen of Portalix is drawn with. Pure state: the
// platform shows it, it never touches a device itself.
#pragma once
#include <stdint.h>

#include "console/failure.h"
#include "console/text.h"

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
};

struct Position {
    uint8_t row = 1;
    uint8_t column = 1;
};

// An argument that may be left out, as in setColors(14) or setColors(omitted, 4).
struct Arg {
    bool given = false;
    int32_t value = 0;
    constexpr Arg() = default;
    constexpr Arg(int32_t v) : given(true), value(v) {} // NOLINT: reads as a plain number
};
inline constexpr Arg omitted{};

// The attribute byte of a foreground 0..31 and a background 0..15.
constexpr uint8_t attributeOf(uint8_t foreground, uint8_t background) {
    return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | (foreground >= 16 ? 0x80 : 0));
}

class Screen {
public:
    static constexpr uint8_t rows = 25;
    static constexpr uint8_t columns = 80;
    static constexpr uint8_t viewportRows = 24;
    static constexpr uint8_t pendingColumn = 81;
    static constexpr uint8_t zoneWidth = 14;

    const Cell& cell(uint8_t row, uint8_t column) const { return cells_[row - 1][column - 1]; }
    // For a command's output, which lands in the grid by its own means.
    Cell& cellAt(uint8_t row, uint8_t column) { return cells_[row - 1][column - 1]; }
    Position position() const { return position_; }
    // Where the display's cursor shows the print position: it cannot stand
    // in the pending column, so it waits on the row's last cell.
    Position cursorPosition() const {
        return Position{position_.row, position_.column > columns ? columns : position_.column};
    }
    uint8_t attribute() const { return attributeOf(foreground_, background_); }
    uint8_t foreground() const { return foreground_; }
    uint8_t background() const { return background_; }

    void clearScreen();
    void setColors(Arg foreground, Arg background = omitted, FailureSite site = FailureSite::here());
    void moveCursor(Arg row, Arg column = omitted, FailureSite site = FailureSite::here());
    void printLine(const Text& text);
    void printText(const Text& text);
    void printZoned(const Text& text);
    void resyncPosition(Position cursor);

    // The lower steps the print operations are made of; the line input
    // echoes with them too.
    void writeCharacter(uint8_t character);
    void newLine();
    void setPosition(Position position) { position_ = position; }
    void scrollViewport();
    // All 25 rows up by one, as the teletype output of the system does.
    void scrollWhole();
    // Rows the scrolling has moved off the top so far, counted from any
    // start: a display with a scrollback of its own keeps the rows it
    // showed there.
    uint16_t scrolledOff() const { return scrolledOff_; }

private:
    void scrollRows(uint8_t lastRow);
    void applyFitRule(const Text& text);
    void writeAll(const Text& text);
    void endZone();

    Cell cells_[rows][columns]{};
    Position position_{};
    uint8_t foreground_ = 7;
    uint8_t background_ = 0;
    uint16_t scrolledOff_ = 0;
};

// A text of one character with the given code 0..255.
Text charText(int32_t code, FailureSite site = FailureSite::here());
