/*
 * Feeds a program's output to a libvterm terminal and reads back its cells, cursor and
 * scrolled-off rows. Bytes go from feed through the guard, which calls emulate, repeat and align
 * on this object; these end in write, which hands them to libvterm. Meanwhile libvterm reports
 * damage, properties and rows pushed off the top to the static callbacks. Damage repeated too
 * often jumps out of libvterm back to feed, and the screen then takes no more input. Cells and
 * cursor position are asked of libvterm at each query; cursor shape, visibility and scrolled-off
 * rows are what the callbacks stored.
 */
#include "tests/common/reference_screen.h"

#include <algorithm>
#include <utility>

namespace {

// The lead byte tells the length and each byte after it carries six bits: U+00E9 becomes C3 A9.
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

// How many bytes at the end are a UTF-8 character not yet finished: a
// lead byte (of up to six bytes, as libvterm reads them) with fewer
// continuation bytes after it than it needs.
size_t unfinishedTail(std::string_view bytes) {
    size_t tail = 0;
    while (tail < bytes.size() && tail < 6 && (bytes[bytes.size() - 1 - tail] & 0xC0) == 0x80) ++tail;
    // No lead byte to wait for, and the index below would fall before the start.
    if (tail == bytes.size()) return 0;
    const uint8_t lead = static_cast<uint8_t>(bytes[bytes.size() - 1 - tail]);
    const size_t needs = lead >= 0xFC ? 5 : lead >= 0xF8 ? 4 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // E2 82 gives tail 1 where E2 needs 2, so both bytes wait; once AC follows, tail is 2 and
    // nothing does. ASCII, FE and FF never wait.
    return lead >= 0xC0 && lead < 0xFE && tail < needs ? tail + 1 : 0;
}

std::string textOf(const ReferenceScreen::Row& row) {
    std::string out;
    // The length of out after the last non-blank, in bytes, since characters differ in length.
    size_t kept = 0;
    for (const ReferenceCell& cell : row) {
        if (cell.width == 0) continue;
        appendUtf8(out, cell.codePoint);
        if (cell.codePoint != ' ') kept = out.size();
    }
    out.resize(kept);
    return out;
}

void discardOutput(const char*, size_t, void*) {}

} // namespace

ReferenceScreen::ReferenceScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    // Its answers to the program's questions go nowhere: a caller that
    // needs them gives its own.
    vterm_output_set_callback(vt_, &discardOutput, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.damage = &ReferenceScreen::onDamage;
    callbacks_.settermprop = &ReferenceScreen::onProperty;
    callbacks_.sb_pushline = &ReferenceScreen::onPushLine;
    // Set before the reset, so that what the reset reports already arrives here. libvterm keeps
    // the address of callbacks_, which is why it is a member.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
}

ReferenceScreen::~ReferenceScreen() { vterm_free(vt_); }

bool ReferenceScreen::feed(std::string_view bytes) {
    if (hung_) return false;
    std::string whole = held_ + std::string(bytes);
    const size_t cut = unfinishedTail(whole);
    held_ = whole.substr(whole.size() - cut);
    whole.resize(whole.size() - cut);
    // Returns 0 at first, and 1 when onDamage jumps here. libvterm's call is then abandoned
    // halfway, so vt_ must not be written again. whole is cut before this point because a local
    // changed between setjmp and the jump would have no reliable value.
    if (setjmp(escape_) != 0) {
        hung_ = true;
        return false;
    }
    guard_.feed(whole.data(), whole.size(), *this);
    vterm_screen_flush_damage(screen_);
    return true;
}

// In pieces of 4 KiB, cut between characters: libvterm holds a run of
// text four bytes a character, and a flood's megabytes in one call would
// overflow its stack.
void ReferenceScreen::emulate(const char* bytes, size_t count) {
    constexpr size_t piece = 4096;
    while (count > 0) {
        // 5000 ASCII bytes go as 4096 and 904. The step back stops at one byte, so even a long run
        // of continuation bytes moves forward.
        size_t size = std::min(piece, count);
        while (size < count && size > 1 && (bytes[size] & 0xC0) == 0x80) --size;
        write(bytes, size);
        bytes += size;
        count -= size;
    }
}

void ReferenceScreen::write(const char* bytes, size_t count) {
    sameDamage_ = 0;
    // Ten bytes allow 296 repeats of the same damage in a row; the next one jumps.
    damageLimit_ = 4 * count + 256;
    vterm_input_write(vt_, bytes, count);
}

// libvterm's own repeat, within the row, of what it printed last.
void ReferenceScreen::repeat(uint32_t count) {
    const std::string sequence = "\x1b[" + std::to_string(count) + "b";
    write(sequence.data(), sequence.size());
}

void ReferenceScreen::align(const char* finalByte) { write(finalByte, 1); }

int ReferenceScreen::onDamage(VTermRect rect, void* user) {
    auto* self = static_cast<ReferenceScreen*>(user);
    const bool same = rect.start_row == self->lastDamage_.start_row && rect.end_row == self->lastDamage_.end_row &&
                      rect.start_col == self->lastDamage_.start_col && rect.end_col == self->lastDamage_.end_col;
    // Any other rectangle starts the count again, so only an unbroken run of one rectangle counts
    // as hanging.
    self->sameDamage_ = same ? self->sameDamage_ + 1 : 0;
    self->lastDamage_ = rect;
    if (self->sameDamage_ > self->damageLimit_) std::longjmp(self->escape_, 1);
    return 1;
}

int ReferenceScreen::onProperty(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<ReferenceScreen*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (property == VTERM_PROP_CURSORSHAPE) {
        self->cursorShape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::underline
                             : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::bar
                                                                                : CursorShape::block;
    }
    return 1;
}

int ReferenceScreen::onPushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<ReferenceScreen*>(user);
    // Always columns_ wide: cells libvterm does not supply stay default blanks, and surplus ones
    // are dropped.
    Row row(static_cast<size_t>(self->columns_));
    for (int column = 0; column < cols && column < self->columns_; ++column)
        row[column] = self->cellOf(cells[column]);
    self->kept_.push_back(std::move(row));
    // Only the stored rows are limited: after 1200 rows scrolledOff_ is 1200, and the front of
    // kept_ is row 100, counted from 0.
    if (self->kept_.size() > scrolledOffKept) self->kept_.pop_front();
    ++self->scrolledOff_;
    return 1;
}

ReferenceCell ReferenceScreen::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cellOf(cell);
}

// The right half of a wide character holds the code point -1.
ReferenceCell ReferenceScreen::cellOf(const VTermScreenCell& cell) const {
    ReferenceCell out;
    const uint32_t code = cell.chars[0];
    out.width = code == UINT32_MAX ? 0 : 1;
    // A cell never written holds 0 and reads as a space, so the two compare equal here. Combining
    // characters, in chars after the first, are left out.
    out.codePoint = code == 0 || code == UINT32_MAX ? ' ' : code;
    out.foreground = colourOf(cell.fg);
    out.background = colourOf(cell.bg);
    out.flags = (cell.attrs.bold != 0 ? ReferenceCell::bold : 0) |
                (cell.attrs.blink != 0 ? ReferenceCell::blink : 0) |
                (cell.attrs.reverse != 0 ? ReferenceCell::reverse : 0);
    return out;
}

int ReferenceScreen::colourOf(VTermColor colour) const {
    // Tested first, since a default colour also carries an ordinary colour value.
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return ReferenceCell::directColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

int ReferenceScreen::cursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position.row;
}

int ReferenceScreen::cursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position.col;
}

std::string ReferenceScreen::rowText(int row) const {
    Row cells(static_cast<size_t>(columns_));
    for (int column = 0; column < columns_; ++column) cells[column] = cell(row, column);
    return textOf(cells);
}

// The topmost match wins. Text running over two rows is not found, nor is text ending in blanks
// that rowText cut off; empty text matches row 0.
int ReferenceScreen::rowWith(std::string_view text) const {
    for (int row = 0; row < rows_; ++row) {
        if (rowText(row).find(text) != std::string::npos) return row;
    }
    return -1;
}

std::string ReferenceScreen::dump() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) out += "   |" + rowText(row) + "\n";
    return out;
}

std::deque<std::string> ReferenceScreen::scrollback() const {
    std::deque<std::string> out;
    for (const Row& row : kept_) out.push_back(textOf(row));
    return out;
}
