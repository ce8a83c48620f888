// readLine: the prompt, the edit line echoed at the print position and
// kept on the screen after every key, and the one value the finished line
// must hold, asked for again until it does.
#include "console/console.h"
#include "console/line_editor.h"

namespace {

// Where the edit line stands on the screen: from its start on, character
// after character, going on at column 1 of the next row after column 80.
// When the line grows past the foot of the viewport the viewport scrolls
// and the start moves up with it; it never moves back down.
class EchoArea {
public:
    EchoArea(Screen& screen, Position start) : screen_(screen), start_(start) {}

    // The screen brought up to the line, the print position on its cursor.
    void show(const LineEditor& line);
    // The print position on the cell of the character at index.
    void placeAt(uint16_t index);
    // After Enter: the cursor runs to the end of the text, then the line
    // ends on the row the cursor stood on. Only a text that fits on its
    // row is thereby left whole behind the print position.
    void endLine(const LineEditor& line);

private:
    uint16_t rowsBelowStart(uint16_t index) const;
    Position cellOf(uint16_t index) const;
    void bringIntoViewport(uint16_t index);
    void put(uint16_t index, uint8_t character);

    Screen& screen_;
    Position start_{};
    uint16_t shown_ = 0; // characters of the line on the screen
};

void EchoArea::show(const LineEditor& line) {
    const uint16_t length = line.length();
    bringIntoViewport(length > line.cursor() ? static_cast<uint16_t>(length - 1) : line.cursor());
    for (uint16_t i = 0; i < length; ++i) put(i, line.bytes()[i]);
    for (uint16_t i = length; i < shown_; ++i) put(i, ' ');
    shown_ = length;
    screen_.setPosition(cellOf(line.cursor()));
}

void EchoArea::placeAt(uint16_t index) {
    bringIntoViewport(index);
    screen_.setPosition(cellOf(index));
}

void EchoArea::endLine(const LineEditor& line) {
    const uint16_t rowsDown = rowsBelowStart(line.cursor());
    placeAt(line.length());
    const uint16_t row = start_.row + rowsDown;
    screen_.setPosition(Position{static_cast<uint8_t>(row < Screen::rows ? row : Screen::rows), 1});
    screen_.newLine();
}

uint16_t EchoArea::rowsBelowStart(uint16_t index) const {
    return static_cast<uint16_t>((start_.column - 1 + index) / Screen::columns);
}

// A line started on the bottom row (never done by Portalix) cannot scroll
// there; what would fall below the screen is kept on its last row.
Position EchoArea::cellOf(uint16_t index) const {
    const uint16_t offset = static_cast<uint16_t>(start_.column - 1 + index);
    const uint16_t row = start_.row + rowsBelowStart(index);
    if (row > Screen::rows) return Position{Screen::rows, Screen::columns};
    return Position{static_cast<uint8_t>(row), static_cast<uint8_t>(offset % Screen::columns + 1)};
}

void EchoArea::bringIntoViewport(uint16_t index) {
    while (start_.row > 1 && start_.row <= Screen::viewportRows &&
           start_.row + rowsBelowStart(index) > Screen::viewportRows) {
        screen_.scrollViewport();
        --start_.row;
    }
}

void EchoArea::put(uint16_t index, uint8_t character) {
    if (start_.row + rowsBelowStart(index) > Screen::rows) return;
    const Position cell = cellOf(index);
    screen_.cellAt(cell.row, cell.column) = Cell{character, screen_.attribute()};
}

// The prompt goes out as it is, without the fit rule of the print
// operations; a prompt that ends in column 80 leaves the line to start on
// the next row.
Position printPrompt(Screen& screen, const Text& prompt) {
    for (uint16_t i = 0; i < prompt.length(); ++i) screen.writeCharacter(prompt[i]);
    if (screen.position().column == Screen::pendingColumn) screen.newLine();
    return screen.position();
}

CursorShape cursorShapeOf(EditMode mode) {
    return mode == EditMode::insert ? CursorShape::lowerHalf : CursorShape::underline;
}

// Only the frame presented for a wait shows the display's cursor, in the
// shape of the mode; the frame presented on return hides it again.
void editUntilEnter(Console& console, LineEditor& line, EchoArea& echo) {
    for (;;) {
        console.present(cursorShapeOf(line.mode()));
        switch (line.handle(console.keyboard().readEntry())) {
        case KeyOutcome::edited: echo.show(line); break;
        case KeyOutcome::beep: console.beep(); break;
        case KeyOutcome::enter: echo.endLine(line); return;
        case KeyOutcome::breakLine:
            echo.placeAt(line.length()); // "*Break*" stands right behind the text
            console.endOnBreak();
        case KeyOutcome::ignored: break;
        }
    }
}

} // namespace

Text Console::readLine(const Text& prompt) {
    for (;;) {
        LineEditor line;
        EchoArea echo(screen_, printPrompt(screen_, prompt));
        editUntilEnter(*this, line, echo);
        const ConvertedLine converted = convertLine(line.bytes(), line.length());
        if (converted.outcome == LineConversion::value) {
            present();
            return Text(line.bytes() + converted.first, converted.length);
        }
        // Enter has ended the typed row already, so a blank row stands above the message.
        screen_.newLine();
        screen_.printText("Redo from start");
        screen_.newLine();
    }
}
