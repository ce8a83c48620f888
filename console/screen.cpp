/*
 * Keeps the character grid and moves the print position through it. A print operation first lets
 * the fit rule move to a new row, then writes character by character, then ends the row, ends the
 * zone or stays where it is. Characters take the colours current when they are written, so a
 * colour change leaves cells already on the screen alone. Column 81 is a valid resting place after
 * a full row.
 */
#include "console/screen.h"

namespace {

// An omitted argument passes, because its value of 0 would fail a range that starts at 1.
bool inRange(Arg arg, int32_t low, int32_t high) { return !arg.given || (arg.value >= low && arg.value <= high); }

} // namespace

void Screen::clearScreen() {
    const Cell blank{' ', attribute()};
    for (auto& row : cells_) {
        for (Cell& c : row) c = blank;
    }
    position_ = Position{};
}

void Screen::setColors(Arg foreground, Arg background, FailureSite site) {
    const bool valid = (foreground.given || background.given) && inRange(foreground, 0, 31) &&
                       inRange(background, 0, 15);
    if (!valid) raiseFailure(Failure::illegalFunctionCall, site);
    if (foreground.given) foreground_ = static_cast<uint8_t>(foreground.value);
    if (background.given) background_ = static_cast<uint8_t>(background.value);
}

void Screen::moveCursor(Arg row, Arg column, FailureSite site) {
    // Both arguments are checked before either is stored. Row 25 is accepted here, although
    // newLine never stops on it.
    if (!inRange(row, 1, rows) || !inRange(column, 1, columns)) {
        raiseFailure(Failure::illegalFunctionCall, site);
    }
    if (row.given) position_.row = static_cast<uint8_t>(row.value);
    if (column.given) position_.column = static_cast<uint8_t>(column.value);
}

void Screen::printLine(const Text& text) {
    applyFitRule(text);
    writeAll(text);
    newLine();
}

void Screen::printText(const Text& text) {
    applyFitRule(text);
    writeAll(text);
}

void Screen::printZoned(const Text& text) {
    applyFitRule(text);
    writeAll(text);
    endZone();
}

void Screen::resyncPosition(Position cursor) {
    position_ = cursor;
    // From row 25 newLine scrolls rows 1 to 24 and puts the position on row 24, leaving row 25
    // untouched.
    if (position_.row == rows) newLine();
}

void Screen::writeCharacter(uint8_t character) {
    // The wrap waits for the next character, so 80 characters followed by newLine take one row,
    // not two.
    if (position_.column == pendingColumn) newLine();
    cells_[position_.row - 1][position_.column - 1] = Cell{character, attribute()};
    ++position_.column;
}

void Screen::newLine() {
    position_.column = 1;
    if (position_.row >= viewportRows) {
        scrollViewport();
        position_.row = viewportRows;
    } else {
        ++position_.row;
    }
}

void Screen::scrollViewport() { scrollRows(viewportRows); }

void Screen::scrollWhole() { scrollRows(rows); }

// Rows 1..lastRow move up by one; lastRow becomes blank in the current attribute.
void Screen::scrollRows(uint8_t lastRow) {
    ++scrolledOff_;
    // Going from the top down, each row is read before it is overwritten.
    for (uint8_t row = 1; row < lastRow; ++row) {
        for (uint8_t column = 0; column < columns; ++column) {
            cells_[row - 1][column] = cells_[row][column];
        }
    }
    const Cell blank{' ', attribute()};
    for (Cell& c : cells_[lastRow - 1]) c = blank;
}

// A text that does not fit behind what the row holds starts on a new row;
// it is never split to fill the rest of a line.
void Screen::applyFitRule(const Text& text) {
    // In column 81 the room is 0, so any text but an empty one moves on.
    const uint8_t room = static_cast<uint8_t>(pendingColumn - position_.column);
    if (text.length() > room && position_.column != 1) newLine();
}

void Screen::writeAll(const Text& text) {
    for (uint16_t i = 0; i < text.length(); ++i) writeCharacter(text[i]);
}

// Print zones start at the columns 1, 15, 29, 43 and 57; a zone is taken
// only when a whole zone's width is left behind it.
void Screen::endZone() {
    const uint8_t used = static_cast<uint8_t>(position_.column - 1);
    const uint8_t pad = static_cast<uint8_t>(zoneWidth - used % zoneWidth);
    // With 5 columns used, pad is 9 and 75 >= 23, so printing goes on at column 15. With 60 used,
    // pad is 10 and 20 < 24, so a new row starts.
    if (columns - used >= pad + zoneWidth) {
        for (uint8_t i = 0; i < pad; ++i) writeCharacter(' ');
    } else {
        newLine();
    }
}

Text charText(int32_t code, FailureSite site) {
    if (code < 0 || code > 255) raiseFailure(Failure::illegalFunctionCall, site);
    const uint8_t byte = static_cast<uint8_t>(code);
    return Text(&byte, 1, site);
}
