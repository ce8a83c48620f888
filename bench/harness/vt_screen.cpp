/*
 * Wraps a libvterm terminal so that a benchmark can ask what a program's output looks like. Bytes
 * enter through feed; libvterm updates its own cells and calls back for cursor visibility and for
 * rows scrolled off the top, the only state kept here. Text, cells and cursor position are read
 * from libvterm at each request, so they reflect what has been fed so far. The callbacks hold a
 * pointer to this object, which therefore must stay where it is.
 */
#include "bench/harness/vt_screen.h"

#include <algorithm>

#include "bench/harness/pty_program.h"

namespace bench {

namespace {

// Chooses one to four bytes by the size of the code point. 0x2588 takes the three-byte branch and
// becomes E2 96 88.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The palette number of a colour, whichever way libvterm keeps it.
int paletteIndex(VTerm* vt, VTermScreen* screen, VTermColor color) {
    // Defaults are sorted out first: turned into RGB they would look like ordinary colours and
    // could match a palette entry.
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
    // Changes only this function's copy of the colour. The search below needs an exact match and
    // returns the lowest index when several entries share one RGB value.
    vterm_screen_convert_color_to_rgb(screen, &color);
    for (int index = 0; index < 256; ++index) {
        VTermColor entry{};
        vterm_state_get_palette_color(vterm_obtain_state(vt), index, &entry);
        if (entry.rgb.red == color.rgb.red && entry.rgb.green == color.rgb.green &&
            entry.rgb.blue == color.rgb.blue) {
            return index;
        }
    }
    return -1;
}

void discardOutput(const char*, size_t, void*) {}

} // namespace

VtScreen::VtScreen() : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    // libvterm answers queries itself; the benchmarks give xterm's answers.
    vterm_output_set_callback(vt_, &discardOutput, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table instead of copying it, so the table is a member and
    // lives as long as the terminal.
    callbacks_.settermprop = &VtScreen::onProperty;
    callbacks_.sb_pushline = &VtScreen::onPushLine;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Comes after the callbacks are set, so that the initial cursor visibility is reported to
    // onProperty too.
    vterm_screen_reset(screen_, 1);
}

// The screen belongs to the terminal and is freed with it.
VtScreen::~VtScreen() { vterm_free(vt_); }

int VtScreen::onProperty(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) static_cast<VtScreen*>(user)->cursor_visible_ = value->boolean != 0;
    // 1 accepts the change. libvterm does not store a property the callback refuses, so the ones
    // ignored here must be accepted as well.
    return 1;
}

// In pieces: libvterm holds a run of plain text on its stack, four bytes a
// character, and a relay's megabytes of scrolled rows in one call overflow it.
int VtScreen::onPushLine(int cols, const VTermScreenCell* cells, void* user) {
    std::string text;
    size_t kept = 0;
    for (int column = 0; column < cols; ++column) {
        if (cells[column].width == 0) continue;
        appendUtf8(text, cells[column].chars[0] == 0 ? ' ' : cells[column].chars[0]);
        // kept is the length in bytes up to the last cell that is not blank; cutting there drops
        // the trailing blanks but not those between words.
        if (cells[column].chars[0] > ' ') kept = text.size();
    }
    text.resize(kept);
    auto& scrollback = static_cast<VtScreen*>(user)->scrollback_;
    scrollback.push_back(std::move(text));
    // Dropping the oldest row after each push holds the store at scrollbackKept rows, however much
    // scrolls by.
    if (scrollback.size() > scrollbackKept) scrollback.pop_front();
    return 1;
}

void VtScreen::feed(std::string_view bytes) {
    constexpr size_t piece = 4096;
    // libvterm keeps its parsing state between calls, so an escape sequence or a character cut at
    // a piece's edge goes on in the next. 10000 bytes go in as 4096, 4096 and 1808.
    for (size_t at = 0; at < bytes.size(); at += piece) {
        vterm_input_write(vt_, bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    vterm_screen_flush_damage(screen_);
}

std::string VtScreen::rowText(int row) const {
    std::string out;
    size_t kept = 0;
    for (int column = 0; column < columns; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        if (cell.width == 0) continue; // the right half of a wide character
        const uint32_t c = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        appendUtf8(out, c);
        if (c != ' ') kept = out.size();
    }
    out.resize(kept);
    return out;
}

bool VtScreen::contains(std::string_view text) const { return rowWith(text) >= 0; }

// Looks at one row at a time, from the top: text that wraps onto a second row is not found, nor
// are blanks at a row's end, which rowText cuts off.
int VtScreen::rowWith(std::string_view text) const {
    for (int row = 0; row < rows; ++row) {
        if (rowText(row).find(text) != std::string::npos) return row;
    }
    return -1;
}

GridCell VtScreen::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    GridCell out;
    // Only the first code point of the cell is taken, without combining marks; an empty cell reads
    // as a space.
    out.codePoint = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    out.foreground = paletteIndex(vt_, screen_, cell.fg);
    out.background = paletteIndex(vt_, screen_, cell.bg);
    // The flags add up: bold and reverse together give 1 | 4 = 5.
    out.flags = (cell.attrs.bold != 0 ? 1 : 0) | (cell.attrs.blink != 0 ? 2 : 0) | (cell.attrs.reverse != 0 ? 4 : 0);
    return out;
}

int VtScreen::cursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position.row;
}

int VtScreen::cursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position.col;
}

std::string VtScreen::dump() const {
    std::string out;
    for (int row = 0; row < rows; ++row) out += "   |" + rowText(row) + "\n";
    return out;
}

} // namespace bench
