// The command screen: libvterm's state callbacks write PC characters in
// PC colours straight into our cells, as its screen layer would its own.
#include "platform/posix/command/command_screen_posix.h"

#include <vterm.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/posix/command/child_process_posix.h"
#include "platform/posix/command/plain_text.h"
#include "platform/common/cp437.h"
#include "platform/posix/write_fully_posix.h"

namespace {

// ---------------------------------------------------------------- colours

// ANSI counts red before blue and yellow before cyan, the PC the other way
// round; swapping bits 0 and 2 converts either way.
constexpr uint8_t swappedOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t swapColourOrder(uint8_t colour) { return static_cast<uint8_t>((colour & 8) | swappedOrder[colour & 7]); }

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The 16 colours of the PC text mode, for colours given as RGB or from
// the 256-colour cube, which have to be shown as the nearest of them.
constexpr Rgb pcPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

uint8_t nearestPcColour(Rgb rgb) {
    uint8_t best = 0;
    int bestDistance = INT_MAX;
    for (uint8_t colour = 0; colour < 16; ++colour) {
        const Rgb& p = pcPalette[colour];
        const int dr = p.red - rgb.red, dg = p.green - rgb.green, db = p.blue - rgb.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = colour;
        }
    }
    return best;
}

// A cell colour as a PC colour number; the terminal's default colour is
// the colour the command started with.
uint8_t pcColour(const VTermState* state, VTermColor colour, uint8_t startColour) {
    if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return startColour;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        return swapColourOrder(colour.indexed.idx);
    }
    vterm_state_convert_color_to_rgb(state, &colour);
    return nearestPcColour(Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

// ------------------------------------------------------------- characters

// The code page 437 code whose glyph shows the character; what the PC
// cannot show becomes a question mark.
uint8_t pcCharacter(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
    if (codePoint == 0) return ' ';
    for (int code = 1; code < 0x20; ++code) {
        if (cp437ToUnicode[code] == codePoint) return static_cast<uint8_t>(code);
    }
    if (cp437ToUnicode[0x7F] == codePoint) return 0x7F;
    const uint8_t high = cp437FromUnicode(codePoint);
    return high != 0 ? high : '?';
}

} // namespace

// libvterm's state calls these for everything that changes a cell; they
// do to our cells what its screen layer does to its own.
struct CommandScreenEvents {
    static CommandScreen& of(void* user) { return *static_cast<CommandScreen*>(user); }
    static bool onScreen(VTermPos pos) {
        return pos.row >= 0 && pos.row < Screen::rows && pos.col >= 0 && pos.col < Screen::columns;
    }

    static int putGlyph(VTermGlyphInfo* info, VTermPos pos, void* user);
    static int putOtherGlyph(VTermGlyphInfo* info, VTermPos pos, void* user);
    static int moveCursor(VTermPos, VTermPos, int, void* user);
    static int scrollRect(VTermRect rect, int downward, int rightward, void* user);
    static int moveRect(VTermRect dest, VTermRect src, void* user);
    static int erase(VTermRect rect, int selective, void* user);
    static int setPenAttribute(VTermAttr attribute, VTermValue* value, void* user);
    static int setTermProp(VTermProp prop, VTermValue* value, void* user);
    static int bell(void* user);
    static int setLineInfo(int row, const VTermLineInfo* newInfo, const VTermLineInfo* oldInfo, void* user);
    static void reply(const char* bytes, size_t count, void* user);

    static const VTermStateCallbacks table;
};

// No pen to start (the pen's attributes come one by one) and no resize.
const VTermStateCallbacks CommandScreenEvents::table = {
    &putGlyph,        &moveCursor,  &scrollRect, &moveRect, &erase,       nullptr,
    &setPenAttribute, &setTermProp, &bell,       nullptr,   &setLineInfo,
};

// The glyph takes the pen. This runs for every character the command
// prints, so the common one, a narrow ASCII character, goes straight in.
int CommandScreenEvents::putGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    if (!of(user).aligning_) of(user).lastGlyphWidth_ = info->width;
    const uint32_t code = info->chars[0];
    if (code - 0x20 >= 0x5F || info->width != 1 || !onScreen(pos)) {
        return putOtherGlyph(info, pos, user);
    }
    CommandScreen& self = of(user);
    CommandScreen::PenCell& cell = self.cells_[self.rowSlot_[pos.row]][pos.col];
    cell = info->protected_cell ? self.protectedPen_ : self.glyphPen_;
    cell.character = static_cast<uint8_t>(code);
    self.dirtyRows_ |= 1U << pos.row;
    return 1;
}

// The right half of a wide glyph keeps its colours and shows a blank, as
// does a cell given no character at all.
int CommandScreenEvents::putOtherGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    if (!onScreen(pos)) return 0;
    CommandScreen& self = of(user);
    CommandScreen::PenCell* row = self.cells_[self.rowSlot_[pos.row]];
    if (info->chars[0] == 0) {
        row[pos.col].character = ' ';
        row[pos.col].flags = static_cast<uint8_t>((row[pos.col].flags & ~CommandScreen::protectedFlag) |
                                                  (info->protected_cell ? CommandScreen::protectedFlag : 0));
    } else {
        row[pos.col] = info->protected_cell ? self.protectedPen_ : self.glyphPen_;
        row[pos.col].character = pcCharacter(info->chars[0]);
    }
    for (int column = pos.col + 1; column < pos.col + info->width && column < Screen::columns; ++column) {
        row[column].character = ' ';
    }
    self.dirtyRows_ |= 1U << pos.row;
    return 1;
}

int CommandScreenEvents::moveCursor(VTermPos, VTermPos, int, void* user) {
    of(user).cursorChanged_ = true;
    return 1;
}

// Whole rows move by reference; anything narrower goes the long way, by
// libvterm's moveRect and erase.
int CommandScreenEvents::scrollRect(VTermRect rect, int downward, int rightward, void* user) {
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != Screen::columns) return 0;
    of(user).scrollRows(rect.start_row, rect.end_row, downward);
    return 1;
}

int CommandScreenEvents::moveRect(VTermRect dest, VTermRect src, void* user) {
    of(user).moveCells(dest.start_row, src.start_row, dest.end_row - dest.start_row, dest.start_col, src.start_col,
                       dest.end_col - dest.start_col);
    return 1;
}

int CommandScreenEvents::erase(VTermRect rect, int selective, void* user) {
    of(user).erase(rect.start_row, rect.end_row, rect.start_col, rect.end_col, selective != 0);
    return 1;
}

int CommandScreenEvents::setPenAttribute(VTermAttr attribute, VTermValue* value, void* user) {
    CommandScreen& self = of(user);
    switch (attribute) {
    case VTERM_ATTR_BOLD: self.penBold_ = value->boolean != 0; break;
    case VTERM_ATTR_BLINK: self.penBlink_ = value->boolean != 0; break;
    case VTERM_ATTR_REVERSE: self.penReverse_ = value->boolean != 0; break;
    case VTERM_ATTR_FOREGROUND:
        self.penForeground_ = pcColour(self.state_, value->color, self.startAttribute_ & 0x0F);
        break;
    case VTERM_ATTR_BACKGROUND:
        self.penBackground_ = pcColour(self.state_, value->color, (self.startAttribute_ >> 4) & 0x07);
        break;
    default: return 1;
    }
    self.updatePen();
    return 1;
}

// There is no second screen to switch to: a command asking for one keeps
// drawing on this one, as with libvterm's screen without it.
int CommandScreenEvents::setTermProp(VTermProp prop, VTermValue* value, void* user) {
    CommandScreen& self = of(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        self.cursorVisible_ = value->boolean != 0;
        self.cursorChanged_ = true;
        break;
    case VTERM_PROP_ALTSCREEN:
        if (value->boolean != 0) return 0;
        self.markRows(0, Screen::rows);
        break;
    case VTERM_PROP_REVERSE:
        self.screenReversed_ = value->boolean != 0;
        self.markRows(0, Screen::rows);
        break;
    default: break;
    }
    return 1;
}

int CommandScreenEvents::bell(void* user) {
    of(user).display_.beep();
    return 1;
}

// A row turned double width keeps only the cells of its left half.
int CommandScreenEvents::setLineInfo(int row, const VTermLineInfo* newInfo, const VTermLineInfo* oldInfo,
                                     void* user) {
    if (newInfo->doublewidth == oldInfo->doublewidth && newInfo->doubleheight == oldInfo->doubleheight) return 1;
    CommandScreen& self = of(user);
    self.markRows(row, row + 1);
    if (newInfo->doublewidth) self.erase(row, row + 1, Screen::columns / 2, Screen::columns, false);
    return 1;
}

// Answers the emulator gives to the command's questions (where is the
// cursor, what terminal is this) go back to the command, and are noted,
// so that those it leaves unread are never taken for keys.
void CommandScreenEvents::reply(const char* bytes, size_t count, void* user) { of(user).answer(bytes, count); }

CommandScreen::CommandScreen(Display& display, uint8_t startAttribute)
    : display_(display), vt_(vterm_new(Screen::rows, Screen::columns)), startAttribute_(startAttribute),
      keptCells_(new (std::nothrow) unsigned char[keptRowCount * sizeof cells_[0]]),
      keptReversed_(new (std::nothrow) bool[keptRowCount]) {
    for (uint8_t row = 0; row < Screen::rows; ++row) rowSlot_[row] = row;
    if (vt_ == nullptr) return;
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &CommandScreenEvents::reply, this);
    state_ = vterm_obtain_state(vt_);
    vterm_state_set_callbacks(state_, &CommandScreenEvents::table, this);
    vterm_state_reset(state_, 1);
}

CommandScreen::~CommandScreen() {
    if (vt_ != nullptr) vterm_free(vt_);
}

// Every cell is taken as it would come back from being drawn through the
// emulator in its own colours; the pen stays the terminal's default,
// which stands for the colours the command starts with.
void CommandScreen::load(const Screen& screen, Position cursor) {
    for (uint8_t row = 0; row < Screen::rows; ++row) {
        for (uint8_t column = 0; column < Screen::columns; ++column) {
            const Cell& cell = screen.cell(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column + 1));
            at(row, column) = PenCell{pcCharacter(cp437ToUnicode[cell.character]),
                                      static_cast<uint8_t>(cell.attribute & 0x0F),
                                      static_cast<uint8_t>((cell.attribute >> 4) & 0x07),
                                      (cell.attribute & 0x80) != 0 ? blinkFlag : uint8_t{0}};
        }
    }
    const std::string home = "\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.column) + "H";
    feed(home.data(), home.size());
    dirtyRows_ = 0;
    cursorChanged_ = false;
}

// A character cut off at the end waits for the rest of it, and goes to
// the emulator with what follows, so that it is never given part of one.
void CommandScreen::feed(const char* bytes, size_t count) {
    if (heldLength_ > 0) {
        std::string joined(heldCharacter_, heldLength_);
        joined.append(bytes, count);
        heldLength_ = 0;
        feedHolding(joined.data(), joined.size());
        return;
    }
    feedHolding(bytes, count);
}

void CommandScreen::feedHolding(const char* bytes, size_t count) {
    const size_t tail = unfinishedUtf8Tail(bytes, count);
    feedWhole(bytes, count - tail);
    std::memcpy(heldCharacter_, bytes + count - tail, tail);
    heldLength_ = static_cast<uint8_t>(tail);
}

// Whole plain lines at the start of the bottom row are ours to take; the
// emulator gets the rest.
void CommandScreen::feedWhole(const char* bytes, size_t count) {
    while (count > 0) {
        const size_t plain = atBottomLineStart() ? plainLinesToTake(bytes, count) : 0;
        if (plain > 0) takePlainLines(bytes, plain);
        const size_t taken = plain > 0 ? plain : feedEmulator(bytes, count);
        bytes += taken;
        count -= taken;
    }
}

// A line at a time while plain lines may follow, so that they can be
// looked for after each; all at once when they may not.
size_t CommandScreen::feedEmulator(const char* bytes, size_t count) {
    size_t taken = count;
    if (!watch_.modesChanged()) {
        const char* lineFeed = static_cast<const char*>(std::memchr(bytes, '\n', count));
        if (lineFeed != nullptr) taken = static_cast<size_t>(lineFeed - bytes) + 1;
        watch_.follow(bytes, taken);
    }
    guard_.feed(bytes, taken, *this);
    return taken;
}

// The plain lines but the last that prints anything, which goes through
// the emulator: it then holds the last character printed and where it
// stands, as it would have had it printed every line (a REP repeats that
// character, a combining mark after it joins it).
size_t CommandScreen::plainLinesToTake(const char* bytes, size_t count) const {
    const size_t whole = plainLinesLength(bytes, count);
    size_t lineEnd = whole;
    while (lineEnd >= 2 && (lineEnd == 2 || bytes[lineEnd - 3] == '\n')) lineEnd -= 2;
    if (lineEnd < 2) return whole; // empty lines only
    size_t lineStart = lineEnd - 2;
    while (lineStart > 0 && bytes[lineStart - 1] != '\n') --lineStart;
    return lineStart;
}

void CommandScreen::emulate(const char* bytes, size_t count) { vterm_input_write(vt_, bytes, count); }

// libvterm repeats within the row, so no count beyond its width matters.
void CommandScreen::repeat(uint32_t count) {
    if (lastGlyphWidth_ < 1) return; // nothing to repeat: the request is void
    const std::string sequence = "\x1b[" + std::to_string(count < Screen::columns ? count : Screen::columns) + "b";
    vterm_input_write(vt_, sequence.data(), sequence.size());
}

void CommandScreen::align(const char* finalByte) {
    aligning_ = true;
    vterm_input_write(vt_, finalByte, 1);
    aligning_ = false;
}

void CommandScreen::answer(const char* bytes, size_t count) {
    if (replyFd_ < 0) return;
    const WriteResult written = writeFully(replyFd_, bytes, count);
    if (record_ != nullptr) record_->noteAnswer(bytes, written.written);
}

bool CommandScreen::atBottomLineStart() const {
    if (!watch_.atPlainText()) return false;
    VTermPos position{};
    vterm_state_get_cursorpos(state_, &position);
    return position.row == Screen::rows - 1 && position.col == 0;
}

// What the emulator does with each line: its text over the bottom row in
// the pen, wrapping onto a new row after every 80 characters, and the
// screen a row up for its line feed. The cursor ends where it started.
void CommandScreen::takePlainLines(const char* bytes, size_t count) {
    const char* const end = bytes + count;
    while (bytes < end) {
        const size_t left = static_cast<size_t>(end - bytes);
        const char* lineEnd = static_cast<const char*>(std::memchr(bytes, '\r', left));
        const char* text = bytes;
        do {
            if (text != bytes) scrollUpOne();
            const size_t length = std::min<size_t>(static_cast<size_t>(lineEnd - text), Screen::columns);
            PenCell* cells = cells_[rowSlot_[Screen::rows - 1]];
            for (size_t column = 0; column < length; ++column) {
                cells[column] = glyphPen_;
                cells[column].character = static_cast<uint8_t>(text[column]);
            }
            text += length;
        } while (text < lineEnd);
        scrollUpOne();
        bytes = lineEnd + 2;
    }
}

// What scrollRows does for the whole screen and one row, the one scroll
// of a flood of lines, in the fewest steps.
void CommandScreen::scrollUpOne() {
    keepScrolledOff(1);
    const uint8_t top = rowSlot_[0];
    std::memmove(rowSlot_, rowSlot_ + 1, Screen::rows - 1);
    rowSlot_[Screen::rows - 1] = top;
    std::fill(cells_[top], cells_[top] + Screen::columns, glyphPen_);
    markRows(0, Screen::rows);
}

void CommandScreen::copyInto(Screen& screen) {
    for (uint8_t row = 0; row < Screen::rows; ++row) {
        if ((dirtyRows_ & (1U << row)) == 0) continue;
        const PenCell* cells = cells_[rowSlot_[row]];
        for (uint8_t column = 0; column < Screen::columns; ++column) {
            screen.cellAt(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column + 1)) =
                Cell{cells[column].character, attributeOf(cells[column])};
        }
    }
    dirtyRows_ = 0;
    cursorChanged_ = false;
}

Position CommandScreen::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(state_, &position);
    const int column = position.col < Screen::columns ? position.col + 1 : Screen::columns;
    return Position{static_cast<uint8_t>(position.row + 1), static_cast<uint8_t>(column)};
}

void CommandScreen::markRows(int startRow, int endRow) {
    if (startRow < 0) startRow = 0;
    if (endRow > Screen::rows) endRow = Screen::rows;
    if (startRow >= endRow) return;
    dirtyRows_ |= ((1U << (endRow - startRow)) - 1) << startRow;
}

void CommandScreen::updatePen() {
    const uint8_t flags = static_cast<uint8_t>((penReverse_ ? reverseFlag : 0) | (penBlink_ ? blinkFlag : 0));
    glyphPen_ = PenCell{' ', static_cast<uint8_t>(penForeground_ | (penBold_ ? 8 : 0)), penBackground_, flags};
    protectedPen_ = glyphPen_;
    protectedPen_.flags |= protectedFlag;
}

// Erased cells take the whole pen, as libvterm's screen erases them: a
// blank in reverse shows the foreground colour. Only glyphs are protected.
void CommandScreen::erase(int startRow, int endRow, int startColumn, int endColumn, bool selective) {
    if (startColumn < 0) startColumn = 0;
    if (endColumn > Screen::columns) endColumn = Screen::columns;
    if (startColumn >= endColumn) return; // beside a margin a rect can come empty
    for (int row = startRow < 0 ? 0 : startRow; row < endRow && row < Screen::rows; ++row) {
        PenCell* cells = cells_[rowSlot_[row]];
        if (!selective) {
            std::fill(cells + startColumn, cells + endColumn, glyphPen_);
            continue;
        }
        for (int column = startColumn; column < endColumn; ++column) {
            if ((cells[column].flags & protectedFlag) == 0) cells[column] = glyphPen_;
        }
    }
    markRows(startRow, endRow);
}

// Rows startRow..endRow-1 move up by downward (down when it is negative);
// the rows left behind are erased. Rows leaving the screen's top go to
// the scrollback, those of a region there included.
void CommandScreen::scrollRows(int startRow, int endRow, int downward) {
    const int height = endRow - startRow;
    if (startRow == 0 && downward > 0) keepScrolledOff(downward < height ? downward : height);
    if (downward >= height || -downward >= height) {
        erase(startRow, endRow, 0, Screen::columns, false);
        return;
    }
    uint8_t slots[Screen::rows];
    std::memcpy(slots, rowSlot_, sizeof slots);
    for (int row = 0; row < height; ++row) {
        rowSlot_[startRow + row] = slots[startRow + (row + downward + height) % height];
    }
    if (downward > 0) {
        erase(endRow - downward, endRow, 0, Screen::columns, false);
    } else {
        erase(startRow, startRow - downward, 0, Screen::columns, false);
    }
    markRows(startRow, endRow);
}

void CommandScreen::keepScrolledOff(int rowCount) {
    for (int row = 0; row < rowCount; ++row) {
        const uint64_t slot = scrolledOff_++ % keptRowCount;
        std::memcpy(keptCells_.get() + slot * sizeof cells_[0], cells_[rowSlot_[row]], sizeof cells_[0]);
        keptReversed_[slot] = screenReversed_;
    }
}

void CommandScreen::rowsScrolledOff(uint64_t first, uint32_t count, GridRow* rows) const {
    for (uint32_t i = 0; i < count && i < keptRowCount; ++i) {
        const uint64_t slot = (first + i) % keptRowCount;
        PenCell cells[Screen::columns];
        std::memcpy(cells, keptCells_.get() + slot * sizeof cells, sizeof cells);
        for (int column = 0; column < Screen::columns; ++column) {
            rows[i].cells[column] = Cell{cells[column].character, attributeOf(cells[column], keptReversed_[slot])};
        }
    }
}

// Rows are taken in the order that reads each before it is overwritten.
void CommandScreen::moveCells(int destRow, int srcRow, int rows, int destColumn, int srcColumn, int columns) {
    const auto fits = [](int start, int count, int size) { return start >= 0 && start + count <= size; };
    if (rows <= 0 || columns <= 0 || !fits(destRow, rows, Screen::rows) || !fits(srcRow, rows, Screen::rows) ||
        !fits(destColumn, columns, Screen::columns) || !fits(srcColumn, columns, Screen::columns))
        return;
    const bool upward = destRow <= srcRow;
    for (int i = 0; i < rows; ++i) {
        const int offset = upward ? i : rows - 1 - i;
        std::memmove(&at(destRow + offset, destColumn), &at(srcRow + offset, srcColumn),
                     static_cast<size_t>(columns) * sizeof(PenCell));
    }
    markRows(destRow, destRow + rows);
}

uint8_t CommandScreen::attributeOf(const PenCell& cell, bool reversed) const {
    uint8_t foreground = cell.foreground;
    uint8_t background = cell.background;
    if (((cell.flags & reverseFlag) != 0) != reversed) std::swap(foreground, background);
    return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                ((cell.flags & blinkFlag) != 0 ? 0x80 : 0));
}
