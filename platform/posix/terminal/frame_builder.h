// Works out the bytes that take the terminal from the frame it shows to
// the next one: only the cells that changed, each reached by the shortest
// move, blank ends of rows and of the screen erased where the terminal
// erases in the current colours, and the terminal's own scrolling where
// rows 1 to 24 moved up by one. A frame is worked out in the few ways
// that can apply and the shortest is sent; every way leaves the same cells.
// Pure: it keeps what it believes the terminal shows and writes nothing.
#pragma once
#include <string>

#include "console/screen.h"
#include "console/services.h"
#include "platform/posix/terminal/scrollback.h"
#include "platform/posix/terminal/terminal_codes_posix.h"

class FrameBuilder {
public:
    explicit FrameBuilder(const TerminalCodes& codes) : codes_(codes) {}

    // The bytes for the next frame, in place of what out held.
    void build(const Screen& screen, CursorView cursor, std::string& out);
    // The bytes that put rows leaving the top of the grid into the
    // terminal's scrollback, oldest first, in place of what out held: up
    // to 25 at a time are drawn over the grid's top rows, and the whole
    // terminal scrolls them off under line feeds on its bottom row. The
    // next frame draws the grid from what that leaves. Nothing where the
    // terminal's height is not known or it cannot scroll so.
    void scrollOff(const GridRow* scrolled, size_t count, std::string& out);
    // What the terminal shows is no longer known (the first frame, a
    // resize, a return from a stop): the next frame clears it and draws
    // every cell.
    void invalidate() { known_ = false; }
    // The terminal's size; 0 where it is not known. Erasing to the end of
    // a row or of the screen reaches beyond the grid on a larger terminal,
    // so it is used only where the grid fills the terminal's width (rows)
    // or the whole terminal (the screen).
    void setTerminalSize(TerminalSize size) { size_ = size; }

private:
    struct Place {
        int row = 0; // 0: not known
        int column = 0;
    };
    // What the terminal shows, as far as it is known.
    struct Shown {
        Cell cells[Screen::rows][Screen::columns]{};
        // False for cells of unknown look: not drawn since a clear, or
        // erased in the terminal's own default colours.
        bool known[Screen::rows][Screen::columns]{};
        int attribute = -1; // the terminal's colours; -1: not known
        Place at{};         // the terminal's cursor
        bool cursorVisible = true;
        CursorShape shape = CursorShape::hidden; // hidden: the terminal's default shape
        bool shapeKnown = false;
    };
    // How a frame begins: from what is shown, from a clear, or from the
    // terminal scrolling rows 1 to 24 up by one.
    enum class Start : uint8_t { asShown, clearAll, eraseInColor, scrollUp };
    struct Plan {
        Start start = Start::asShown;
        bool eraseScreenEnd = false; // the blank end of the screen with one erase
        bool fresh = false;          // nothing of the terminal known, its scroll region included
    };
    static constexpr int maxPlans = 6;
    class Painter;
    struct Layout;

    Layout layoutOf(const Screen& screen) const;
    void countChanges(const Screen& screen, Layout& layout) const;
    int commonBlankOf(const Screen& screen) const;
    int plansFor(const Layout& layout, const Screen& screen, Plan* plans) const;
    bool scrolledUp(const Screen& screen) const;
    bool sameRow(const Screen& screen, int row, int shownRow) const;
    bool canScrollOff() const;
    bool wholeTerminal() const { return size_.rows == Screen::rows && size_.columns == Screen::columns; }

    const TerminalCodes& codes_;
    Shown shown_{};
    bool known_ = false;
    TerminalSize size_{};
};
