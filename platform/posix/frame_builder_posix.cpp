#include "platform/posix/frame_builder.h"

namespace {

bool sameCell(const Cell& a, const Cell& b) {
    return a.character == b.character && a.attribute == b.attribute;
}

Position clamped(Position position) {
    const auto clamp = [](uint8_t value, uint8_t high) -> uint8_t {
        return value < 1 ? uint8_t{1} : value > high ? high : value;
    };
    return Position{clamp(position.row, Screen::rows), clamp(position.column, Screen::columns)};
}

} // namespace

void FrameBuilder::build(const Screen& screen, CursorView cursor, std::string& out) {
    out.clear();
    if (!known_) forgetTerminal(out);
    drawCells(screen, out);
    placeCursor(cursor, out);
    known_ = true;
}

// Everything the terminal showed is wiped, so nothing of it is relied on.
void FrameBuilder::forgetTerminal(std::string& out) {
    out += codes_.hideCursor;
    out += codes_.plainColors;
    out += codes_.clearAll;
    cursorVisible_ = false;
    attribute_ = -1;
    at_ = Place{};
    shapeKnown_ = false;
}

bool FrameBuilder::changed(const Screen& screen, int row, int column) const {
    return !known_ || !sameCell(screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column)),
                                shown_[row - 1][column - 1]);
}

void FrameBuilder::drawCells(const Screen& screen, std::string& out) {
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            if (!changed(screen, row, column)) continue;
            hideCursorFor(out);
            drawCell(screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column)), row, column, out);
        }
    }
}

// A visible cursor would be seen jumping over the screen while it is drawn.
void FrameBuilder::hideCursorFor(std::string& out) {
    if (!cursorVisible_) return;
    out += codes_.hideCursor;
    cursorVisible_ = false;
}

void FrameBuilder::drawCell(const Cell& cell, int row, int column, std::string& out) {
    if (at_.row != row || at_.column != column) out += codes_.cursorTo[row - 1][column - 1];
    if (attribute_ != cell.attribute) {
        out += codes_.attribute[cell.attribute];
        attribute_ = cell.attribute;
    }
    out += codes_.glyph[cell.character];
    shown_[row - 1][column - 1] = cell;
    // After the last column the terminal waits to wrap: where the cursor
    // then stands differs between terminals, so it is moved explicitly.
    at_ = column < Screen::columns ? Place{row, column + 1} : Place{};
}

void FrameBuilder::placeCursor(CursorView cursor, std::string& out) {
    if (cursor.shape == CursorShape::hidden) {
        hideCursorFor(out);
        return;
    }
    const Position target = clamped(cursor.position);
    if (at_.row != target.row || at_.column != target.column) {
        out += codes_.cursorTo[target.row - 1][target.column - 1];
        at_ = Place{target.row, target.column};
    }
    if (!cursorVisible_) {
        out += codes_.showCursor;
        cursorVisible_ = true;
        shapeKnown_ = false; // showing it may set the terminal's own blink and shape again
    }
    if (!shapeKnown_ || shape_ != cursor.shape) {
        out += cursor.shape == CursorShape::underline ? codes_.underlineShape : codes_.halfShape;
        shape_ = cursor.shape;
        shapeKnown_ = true;
    }
}
