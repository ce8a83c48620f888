// Works out the bytes that take the terminal from the frame it shows to
// the next one: only the cells that changed, with a cursor move only
// where a run of them breaks and a colour change only where it differs.
// Pure: it keeps what it believes the terminal shows and writes nothing.
#pragma once
#include <string>

#include "console/screen.h"
#include "console/services.h"
#include "platform/posix/terminal_codes.h"

class FrameBuilder {
public:
    explicit FrameBuilder(const TerminalCodes& codes) : codes_(codes) {}

    // The bytes for the next frame, in place of what out held.
    void build(const Screen& screen, CursorView cursor, std::string& out);
    // What the terminal shows is no longer known (the first frame, a
    // resize, a return from a stop): the next frame clears it and draws
    // every cell.
    void invalidate() { known_ = false; }

private:
    struct Place {
        int row = 0; // 0: not known
        int column = 0;
    };

    bool changed(const Screen& screen, int row, int column) const;
    void drawCells(const Screen& screen, std::string& out);
    void drawCell(const Cell& cell, int row, int column, std::string& out);
    void hideCursorFor(std::string& out);
    void placeCursor(CursorView cursor, std::string& out);
    void forgetTerminal(std::string& out);

    const TerminalCodes& codes_;
    Cell shown_[Screen::rows][Screen::columns]{};
    bool known_ = false;
    int attribute_ = -1; // the terminal's colours; -1: not known
    Place at_{};         // the terminal's cursor
    bool cursorVisible_ = true;
    CursorShape shape_ = CursorShape::hidden; // hidden: the terminal's default shape
    bool shapeKnown_ = false;
};
