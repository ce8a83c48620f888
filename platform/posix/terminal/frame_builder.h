// Works out the bytes that take the terminal from the frame it shows to
// the next one: only the cells that changed, each reached by the shortest
// move, and blank ends of rows erased where the terminal erases in the
// current colours. Where most of the grid changed, the frame is also
// worked out from the whole grid erased in the colour most of its blanks
// have, and the shorter way is sent; both leave the same cells.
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
    // whole grid erased in one colour.
    enum class Start : uint8_t { asShown, clearAll, eraseInColor };
    struct Plan {
        Start start = Start::asShown;
        bool fresh = false; // nothing of the terminal known, its scroll region included
    };
    static constexpr int maxPlans = 2;
    class Painter;
    struct Layout;

    Layout layoutOf(const Screen& screen) const;
    void countChanges(const Screen& screen, Layout& layout) const;
    int commonBlankOf(const Screen& screen) const;
    int plansFor(const Layout& layout, Plan* plans) const;
    bool canScrollOff() const;
    bool wholeTerminal() const { return size_.rows == Screen::rows && size_.columns == Screen::columns; }

    const TerminalCodes& codes_;
    Shown shown_{};
    bool known_ = false;
    TerminalSize size_{};
};
