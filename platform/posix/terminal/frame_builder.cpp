#include "platform/posix/terminal/frame_builder.h"

#include <cstring>

namespace {

constexpr int rows = Screen::rows;
constexpr int columns = Screen::columns;
// Beyond these, a cursor address is shorter than line feeds or rewritten cells.
constexpr int mostLineDowns = 4;
constexpr int longestRewrite = 6;
// A frame that changes fewer cells than this is not worth trying with
// the whole grid erased first.
constexpr int eraseAllWorthFrom = 2 * columns;

// Code 0 shows as a blank as well as the space does.
bool isBlank(uint8_t character) { return character == 0 || character == ' '; }

bool sameLook(const Cell& a, const Cell& b) {
    return a.attribute == b.attribute &&
           (a.character == b.character || (isBlank(a.character) && isBlank(b.character)));
}

const Cell& cellOf(const Screen& screen, int row, int column) {
    return screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

// Byte for byte the same and all known: the quick test that most rows of
// most frames pass.
template <typename Shown>
bool rowAsShown(const Shown& shown, const Screen& screen, int row) {
    return std::memcmp(shown.cells[row - 1], &cellOf(screen, row, 1), sizeof shown.cells[row - 1]) == 0 &&
           std::memchr(shown.known[row - 1], 0, sizeof shown.known[row - 1]) == nullptr;
}

// Line feeds move the cursor down, and rows are inserted and deleted
// from the grid's top, only where no scroll region is left: known once
// the region has been reset to the terminal's height.
bool noScrollRegion(const TerminalCodes& codes, TerminalSize size) {
    return size.rows > 0 || codes.scrollRegion.empty();
}

Position clamped(Position position) {
    const auto clamp = [](uint8_t value, uint8_t high) -> uint8_t {
        return value < 1 ? uint8_t{1} : value > high ? high : value;
    };
    return Position{clamp(position.row, Screen::rows), clamp(position.column, Screen::columns)};
}

} // namespace

// What the new grid offers to the erase of the whole grid, worked out once a frame.
struct FrameBuilder::Layout {
    // The attribute most blank cells have, where an erase gives it and
    // enough cells changed to try it; -1: none.
    int commonBlank = -1;
    int changed = 0; // cells that differ from what is shown
};

// Draws one way of a frame into bytes of its own, from a copy of what is
// shown, so that the ways can be compared before one is kept.
class FrameBuilder::Painter {
public:
    Painter(const TerminalCodes& codes, TerminalSize size, const Screen& screen, const Shown& shown)
        : state(shown), codes_(codes), size_(size), screen_(screen) {}

    // Stops early once the bytes are more than `longest`.
    void paint(const Plan& plan, const Layout& layout, CursorView cursor, size_t longest);
    void paintTop(const Plan& plan, int rowCount);
    void scrollTerminal(int rowCount);

    Shown state;
    std::string out;

private:
    // One row of what is shown and the pen, to draw a row two ways.
    struct RowCopy {
        Cell cells[columns]{};
        bool known[columns]{};
        int attribute = -1;
        Place at{};
        bool cursorVisible = false;
    };

    void begin(const Plan& plan, const Layout& layout);
    void resetScrollRegion();
    bool lineDownsUsable() const;
    void clearAll();
    void eraseAll(uint8_t attribute);
    void drawRow(int row);
    void drawWholeRow(int row);
    int blankEndOf(int row) const;
    int erasableRowEnd(int row) const;
    int changesFrom(int row, int column) const;
    void writeChanges(int row, int firstColumn, int lastColumn);
    void writeCell(int row, int column);
    void eraseRowEnd(int row, int column, uint8_t attribute);
    std::string rowEnd(int column) const;
    void placeCursor(CursorView cursor);

    void hideCursor();
    void showCursor();
    void setAttribute(uint8_t attribute);
    void moveTo(int row, int column);
    bool relativeMove(int row, int column, std::string& move) const;
    bool columnMove(int row, int from, int to, std::string& move) const;
    bool rewriteGap(int row, int from, int to, std::string& move) const;

    bool changed(int row, int column) const;
    const Cell& wanted(int row, int column) const { return cellOf(screen_, row, column); }
    void markErased(int row, int firstColumn, int attribute);
    RowCopy copyRow(int row) const;
    void restoreRow(int row, const RowCopy& copy);
    bool rowEraseUsable() const;

    const TerminalCodes& codes_;
    TerminalSize size_;
    const Screen& screen_;
    size_t longest_ = std::string::npos;
};

// Of the ways equally short, the first is kept. They are tried last first,
// as the erase of everything is most often the shorter where it is tried,
// so that the other stops as soon as it is longer: painting every way of a
// first frame in full cost more than all the rest of the work before it.
void FrameBuilder::build(const Screen& screen, CursorView cursor, std::string& out) {
    Layout layout = layoutOf(screen);
    Plan plans[maxPlans];
    const int count = plansFor(layout, plans);
    Shown next;
    out.clear();
    bool found = false;
    for (int i = count - 1; i >= 0; --i) {
        Painter painter{codes_, size_, screen, known_ ? shown_ : Shown{}};
        painter.paint(plans[i], layout, cursor, found ? out.size() : std::string::npos);
        if (found && painter.out.size() > out.size()) continue;
        out.swap(painter.out);
        next = painter.state;
        found = true;
    }
    shown_ = next;
    known_ = true;
}

void FrameBuilder::scrollOff(const GridRow* scrolled, size_t count, std::string& out) {
    out.clear();
    if (!canScrollOff()) return;
    while (count > 0) {
        const int chunk = count < rows ? static_cast<int>(count) : rows;
        Screen top;
        for (int row = 0; row < chunk; ++row) {
            for (int column = 0; column < columns; ++column) {
                top.cellAt(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column + 1)) =
                    scrolled[row].cells[column];
            }
        }
        Painter painter{codes_, size_, top, known_ ? shown_ : Shown{}};
        out.reserve(out.size() + static_cast<size_t>(chunk) * (columns + 16));
        painter.paintTop(Plan{known_ ? Start::asShown : Start::clearAll, !known_}, chunk);
        painter.scrollTerminal(chunk);
        out += painter.out;
        shown_ = painter.state;
        known_ = true;
        scrolled += chunk;
        count -= static_cast<size_t>(chunk);
    }
}

// Line feeds on the terminal's bottom row scroll all of it, with no
// region left that would keep them from the scrollback.
bool FrameBuilder::canScrollOff() const {
    return size_.rows >= rows && !codes_.scrollForward.empty() && noScrollRegion(codes_, size_);
}

FrameBuilder::Layout FrameBuilder::layoutOf(const Screen& screen) const {
    Layout layout;
    countChanges(screen, layout);
    if (!known_ || layout.changed >= eraseAllWorthFrom) layout.commonBlank = commonBlankOf(screen);
    return layout;
}

void FrameBuilder::countChanges(const Screen& screen, Layout& layout) const {
    for (int row = 1; row <= rows; ++row) {
        if (known_ && rowAsShown(shown_, screen, row)) continue;
        for (int column = 1; column <= columns; ++column) {
            const bool same = known_ && shown_.known[row - 1][column - 1] &&
                              sameLook(shown_.cells[row - 1][column - 1], cellOf(screen, row, column));
            if (!same) ++layout.changed;
        }
    }
}

// The attribute most blank cells have, where an erase gives it; -1: none.
int FrameBuilder::commonBlankOf(const Screen& screen) const {
    int blanks[256] = {};
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = cellOf(screen, row, column);
            if (isBlank(cell.character)) ++blanks[cell.attribute];
        }
    }
    int common = -1;
    for (int attribute = 0; attribute < 256; ++attribute) {
        if (blanks[attribute] == 0 || !codes_.colorsOnly(static_cast<uint8_t>(attribute))) continue;
        if (common < 0 || blanks[attribute] > blanks[common]) common = attribute;
    }
    return common;
}

// The ways worth trying for this frame; the first is always possible.
int FrameBuilder::plansFor(const Layout& layout, Plan* plans) const {
    int count = 0;
    plans[count++] = Plan{known_ ? Start::asShown : Start::clearAll, !known_};
    const bool erasing = codes_.backColorErase && wholeTerminal() && !codes_.eraseToScreenEnd.empty();
    if (erasing && layout.commonBlank >= 0) plans[count++] = Plan{Start::eraseInColor, !known_};
    return count;
}

// ------------------------------------------------------------ one way

void FrameBuilder::Painter::paint(const Plan& plan, const Layout& layout, CursorView cursor, size_t longest) {
    longest_ = longest;
    begin(plan, layout);
    for (int row = 1; row <= rows; ++row) {
        if (out.size() > longest_) return; // longer than a way already found
        drawRow(row);
    }
    placeCursor(cursor);
}

// Rows on their way to the scrollback are drawn whole where they are not
// shown already: most differ everywhere, and over a thousand of them at a
// time cell by cell took milliseconds.
void FrameBuilder::Painter::paintTop(const Plan& plan, int rowCount) {
    begin(plan, Layout{});
    for (int row = 1; row <= rowCount; ++row) {
        if (!rowAsShown(state, screen_, row)) drawWholeRow(row);
    }
}

// Its cells in turn, and its blank end erased where an erase gives it
// and is shorter.
void FrameBuilder::Painter::drawWholeRow(int row) {
    int eraseFrom = rowEraseUsable() ? blankEndOf(row) : 0;
    if (eraseFrom > 0 && static_cast<size_t>(columns - eraseFrom + 1) <= rowEnd(eraseFrom).size()) {
        eraseFrom = 0;
    }
    const int lastWritten = eraseFrom > 0 ? eraseFrom - 1 : columns;
    hideCursor();
    moveTo(row, 1);
    // The glyphs go out a run at a time, between changes of colour.
    char run[columns * 4];
    size_t length = 0;
    for (int column = 1; column <= lastWritten; ++column) {
        const Cell& cell = wanted(row, column);
        const std::string& glyph = codes_.glyph[cell.character];
        if (state.attribute != cell.attribute || length + glyph.size() > sizeof run) {
            out.append(run, length);
            length = 0;
            setAttribute(cell.attribute);
        }
        for (const char byte : glyph) run[length++] = byte; // a byte or three: no call
    }
    out.append(run, length);
    std::memcpy(state.cells[row - 1], &cellOf(screen_, row, 1), sizeof(Cell) * static_cast<size_t>(lastWritten));
    std::memset(state.known[row - 1], true, static_cast<size_t>(lastWritten));
    if (eraseFrom == 0) {
        state.at = Place{}; // waiting to wrap after the last column
        return;
    }
    state.at = Place{row, eraseFrom};
    eraseRowEnd(row, eraseFrom, wanted(row, columns).attribute);
}

// Where the row's blank end in one colour that an erase gives starts; 0: none.
int FrameBuilder::Painter::blankEndOf(int row) const {
    const Cell& last = wanted(row, columns);
    if (!isBlank(last.character) || !codes_.colorsOnly(last.attribute)) return 0;
    int from = columns;
    while (from > 1 && isBlank(wanted(row, from - 1).character) &&
           wanted(row, from - 1).attribute == last.attribute) {
        --from;
    }
    return from;
}

// The terminal's rows up by rowCount, its top ones into its scrollback;
// those that come in at the bottom are blank in its own colours, so that
// the rows below a shorter grid stay as the terminal keeps them.
void FrameBuilder::Painter::scrollTerminal(int rowCount) {
    hideCursor();
    if (state.attribute != -1) {
        out += codes_.plainColors;
        state.attribute = -1;
    }
    out += codes_.cursorTo.code(size_.rows - 1, 0);
    for (int i = 0; i < rowCount; ++i) out += codes_.scrollForward;
    const int kept = rows - rowCount;
    if (kept > 0) {
        std::memmove(state.cells[0], state.cells[rowCount], sizeof state.cells[0] * static_cast<size_t>(kept));
        std::memmove(state.known[0], state.known[rowCount], sizeof state.known[0] * static_cast<size_t>(kept));
    }
    const int cleared = kept > 0 ? kept : 0;
    std::memset(state.known[cleared], false, sizeof state.known[0] * static_cast<size_t>(rows - cleared));
    state.at = Place{};
}

void FrameBuilder::Painter::begin(const Plan& plan, const Layout& layout) {
    if (plan.fresh) resetScrollRegion();
    switch (plan.start) {
    case Start::asShown: return;
    case Start::clearAll: clearAll(); return;
    case Start::eraseInColor: eraseAll(static_cast<uint8_t>(layout.commonBlank)); return;
    }
}

// Whatever ran while the terminal was not ours (a stop, a shell) may have
// left a scroll region, in which a line feed would scroll.
void FrameBuilder::Painter::resetScrollRegion() {
    if (size_.rows <= 0 || codes_.scrollRegion.empty()) return;
    codes_.scrollRegion.append(out, 0, size_.rows - 1);
    state.at = Place{};
}

bool FrameBuilder::Painter::lineDownsUsable() const {
    return !codes_.lineDown.empty() && noScrollRegion(codes_, size_);
}

// In the plain colours, so that the terminal beyond the grid is left in
// its own; nothing the terminal showed is relied on afterwards.
void FrameBuilder::Painter::clearAll() {
    hideCursor();
    out += codes_.plainColors;
    out += codes_.clearAll;
    state.attribute = -1;
    state.at = Place{1, 1};
    for (int row = 1; row <= rows; ++row) markErased(row, 1, -1);
}

// The whole grid, which is the whole terminal, erased in one colour.
void FrameBuilder::Painter::eraseAll(uint8_t attribute) {
    hideCursor();
    moveTo(1, 1);
    setAttribute(attribute);
    out += codes_.eraseToScreenEnd;
    for (int row = 1; row <= rows; ++row) markErased(row, 1, attribute);
}

// The row's changed cells; where the row ends in blanks an erase can
// give, the end is tried erased as well, and the shorter kept.
void FrameBuilder::Painter::drawRow(int row) {
    if (rowAsShown(state, screen_, row)) return;
    const int eraseFrom = erasableRowEnd(row);
    if (eraseFrom == 0) {
        writeChanges(row, 1, columns);
        return;
    }
    // Both ways go to the same cell in the same colours first, so more
    // blanks to write than the erase has bytes never pay.
    if (changesFrom(row, eraseFrom) > static_cast<int>(rowEnd(eraseFrom).size())) {
        writeChanges(row, 1, eraseFrom - 1);
        eraseRowEnd(row, eraseFrom, wanted(row, columns).attribute);
        return;
    }
    const RowCopy before = copyRow(row);
    const size_t start = out.size();
    writeChanges(row, 1, columns);
    const std::string written = out.substr(start);
    const RowCopy afterWriting = copyRow(row);
    out.resize(start);
    restoreRow(row, before);
    writeChanges(row, 1, eraseFrom - 1);
    eraseRowEnd(row, eraseFrom, wanted(row, columns).attribute);
    if (out.size() - start <= written.size()) return;
    out.resize(start);
    out += written;
    restoreRow(row, afterWriting);
}

// The cells from column to the row's end that differ from what is shown.
int FrameBuilder::Painter::changesFrom(int row, int column) const {
    int count = 0;
    for (; column <= columns; ++column) count += changed(row, column) ? 1 : 0;
    return count;
}

// The first changed cell of the row's blank end in one attribute, where
// erasing to the end of the row gives those cells; 0: none.
int FrameBuilder::Painter::erasableRowEnd(int row) const {
    if (!rowEraseUsable()) return 0;
    int from = blankEndOf(row);
    if (from == 0) return 0;
    while (from <= columns && !changed(row, from)) ++from;
    return from <= columns ? from : 0;
}

bool FrameBuilder::Painter::rowEraseUsable() const {
    if (!codes_.backColorErase) return false;
    return (size_.columns == columns && !codes_.eraseToLineEnd.empty()) || !codes_.eraseCharacters.empty();
}

void FrameBuilder::Painter::writeChanges(int row, int firstColumn, int lastColumn) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
        if (changed(row, column)) writeCell(row, column);
    }
}

void FrameBuilder::Painter::writeCell(int row, int column) {
    const Cell& cell = wanted(row, column);
    hideCursor();
    moveTo(row, column);
    setAttribute(cell.attribute);
    out += codes_.glyph[cell.character];
    state.cells[row - 1][column - 1] = cell;
    state.known[row - 1][column - 1] = true;
    // After the last column the terminal waits to wrap: where the cursor
    // then stands differs between terminals, so it is moved explicitly.
    state.at = column < columns ? Place{row, column + 1} : Place{};
}

// Erasing to the end of the line where the grid is the terminal's width;
// elsewhere erasing the cells themselves, which stops at the grid's edge.
void FrameBuilder::Painter::eraseRowEnd(int row, int column, uint8_t attribute) {
    hideCursor();
    moveTo(row, column);
    setAttribute(attribute);
    out += rowEnd(column);
    markErased(row, column, attribute);
}

std::string FrameBuilder::Painter::rowEnd(int column) const {
    if (size_.columns == columns && !codes_.eraseToLineEnd.empty()) return codes_.eraseToLineEnd;
    return codes_.eraseCharacters(columns - column + 1);
}

void FrameBuilder::Painter::placeCursor(CursorView cursor) {
    if (cursor.shape == CursorShape::hidden) {
        hideCursor();
        return;
    }
    const Position target = clamped(cursor.position);
    moveTo(target.row, target.column);
    if (!state.cursorVisible) showCursor();
    if (!state.shapeKnown || state.shape != cursor.shape) {
        out += cursor.shape == CursorShape::underline ? codes_.underlineShape : codes_.halfShape;
        state.shape = cursor.shape;
        state.shapeKnown = true;
    }
}

// Once the shape is set, the cursor comes back as it was where the
// terminal can show it without more; the full code may set the terminal's
// own blink and shape again.
void FrameBuilder::Painter::showCursor() {
    state.cursorVisible = true;
    if (state.shapeKnown && !codes_.revealCursor.empty()) {
        out += codes_.revealCursor;
        return;
    }
    out += codes_.showCursor;
    state.shapeKnown = false;
}

// A visible cursor would be seen jumping over the screen while it is drawn.
void FrameBuilder::Painter::hideCursor() {
    if (!state.cursorVisible) return;
    out += codes_.hideCursor;
    state.cursorVisible = false;
}

void FrameBuilder::Painter::setAttribute(uint8_t attribute) {
    if (state.attribute == attribute) return;
    out += codes_.attributeChange(state.attribute, attribute);
    state.attribute = attribute;
}

// The shortest of a cursor address and the relative moves.
void FrameBuilder::Painter::moveTo(int row, int column) {
    if (state.at.row == row && state.at.column == column) return;
    std::string best = row == 1 && column == 1 && !codes_.home.empty() ? codes_.home
                                                                       : codes_.cursorTo.code(row - 1, column - 1);
    std::string relative;
    if (state.at.row != 0 && relativeMove(row, column, relative) && relative.size() < best.size()) {
        best.swap(relative);
    }
    out += best;
    state.at = Place{row, column};
}

// Down by line feeds (never from row 25, so nothing scrolls), then along
// the row; false where that cannot be done.
bool FrameBuilder::Painter::relativeMove(int row, int column, std::string& move) const {
    const int down = row - state.at.row;
    if (down < 0 || down > mostLineDowns || (down > 0 && !lineDownsUsable())) return false;
    for (int step = 0; step < down; ++step) move += codes_.lineDown;
    std::string along;
    if (!columnMove(row, state.at.column, column, along)) return false;
    move += along;
    return true;
}

bool FrameBuilder::Painter::columnMove(int row, int from, int to, std::string& move) const {
    if (from == to) return true;
    bool found = false;
    const auto offer = [&](const std::string& way) {
        if (!found || way.size() < move.size()) move = way;
        found = true;
    };
    if (!codes_.cursorToColumn.empty()) offer(codes_.cursorToColumn(to - 1));
    std::string way;
    if (to < from) {
        if (!codes_.carriageReturn.empty() && columnMove(row, 1, to, way)) offer(codes_.carriageReturn + way);
        return found;
    }
    if (to - from == 1 && !codes_.cursorRight.empty()) offer(codes_.cursorRight);
    if (!codes_.cursorRightBy.empty()) offer(codes_.cursorRightBy(to - from));
    way.clear();
    if (rewriteGap(row, from, to, way)) offer(way);
    return found;
}

// The cells between written again as they are shown: shorter than a move
// over a few of them, where they all have the pen's colours already.
bool FrameBuilder::Painter::rewriteGap(int row, int from, int to, std::string& move) const {
    if (to - from > longestRewrite || state.attribute < 0) return false;
    for (int column = from; column < to; ++column) {
        const Cell& cell = state.cells[row - 1][column - 1];
        if (!state.known[row - 1][column - 1] || cell.attribute != state.attribute) return false;
        move += codes_.glyph[cell.character];
    }
    return true;
}

bool FrameBuilder::Painter::changed(int row, int column) const {
    return !state.known[row - 1][column - 1] || !sameLook(state.cells[row - 1][column - 1], wanted(row, column));
}

// The row from firstColumn on as an erase, insert or delete leaves it:
// blank in the pen's colours where the terminal erases in them, of
// unknown look elsewhere.
void FrameBuilder::Painter::markErased(int row, int firstColumn, int attribute) {
    const bool colored = codes_.backColorErase && attribute >= 0 &&
                         codes_.colorsOnly(static_cast<uint8_t>(attribute));
    const Cell blank{' ', static_cast<uint8_t>(attribute < 0 ? 0 : attribute)};
    for (int column = firstColumn - 1; column < columns; ++column) {
        state.cells[row - 1][column] = blank;
        state.known[row - 1][column] = colored;
    }
}

FrameBuilder::Painter::RowCopy FrameBuilder::Painter::copyRow(int row) const {
    RowCopy copy;
    for (int column = 0; column < columns; ++column) {
        copy.cells[column] = state.cells[row - 1][column];
        copy.known[column] = state.known[row - 1][column];
    }
    copy.attribute = state.attribute;
    copy.at = state.at;
    copy.cursorVisible = state.cursorVisible;
    return copy;
}

void FrameBuilder::Painter::restoreRow(int row, const RowCopy& copy) {
    for (int column = 0; column < columns; ++column) {
        state.cells[row - 1][column] = copy.cells[column];
        state.known[row - 1][column] = copy.known[column];
    }
    state.attribute = copy.attribute;
    state.at = copy.at;
    state.cursorVisible = copy.cursorVisible;
}
