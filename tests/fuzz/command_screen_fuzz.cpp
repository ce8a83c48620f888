// A command's output into two command screens and into libvterm's own
// screen layer, all in the same random pieces. One command screen takes
// the pieces whole, so that whole plain lines at the bottom row go past
// the terminal emulator; the other takes each cut after every CR, so that
// no whole line comes at once and everything goes through the emulator.
// Their cells, cursor and the rows they scrolled off must be the same, and
// the cells and cursor must be those of libvterm's screen wherever
// libvterm itself takes the stream: it hangs on a repeat (REP) with no
// character to repeat, overruns its table of a sequence's parameters
// beyond 16, counts huge numbers wrongly, crashes answering a settings
// request it does not know and, in its screen layer, on some broken UTF-8,
// C1 controls and wide characters repeated, so those streams are held
// against the other screen only. A stream must never hang either screen (libFuzzer's -timeout).
//
// Bytes 0xF8 to 0xFF stand for pieces the fuzzer would hardly find alone;
// every other byte is itself.
#include <vterm.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/cp437.h"
#include "platform/posix/command/command_screen_posix.h"

namespace {

class QuietDisplay final : public Display {
public:
    void present(const Screen&, CursorView) override {}
    void beep() override {}
};

const char* const tokens[8] = {
    "0;0;0;0;0;0;0;0;0;0;", // 0xF8: ten parameters at once
    "\x1b\\",               // 0xF9: string terminator
    "\x1bP$q",              // 0xFA: a settings request (DECRQSS)
    "\xcc\x81",             // 0xFB: a combining acute accent
    "\x1b[25;1H",           // 0xFC: the bottom row
    "\x1b[",                // 0xFD: a control sequence
    nullptr,                // 0xFE: a line longer than the screen
    "\r\n",                 // 0xFF: a line end
};

std::string outputOf(const uint8_t* data, size_t size) {
    std::string out;
    for (size_t at = 0; at < size; ++at) {
        if (data[at] == 0xFE) out += std::string(84, 'w');
        else if (data[at] >= 0xF8) out += tokens[data[at] - 0xF8];
        else out += static_cast<char>(data[at]);
    }
    return out;
}

// Piece sizes from a seed, mostly small, now and then up to 4 KiB.
class Pieces {
public:
    explicit Pieces(uint32_t seed) : state_(seed * 2654435761U + 1) {}
    size_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 7) == 0 ? 1 + state_ % 4096 : 1 + (state_ >> 8) % 64;
    }

private:
    uint32_t state_;
};

// --------------------------------------------- what libvterm cannot take

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// More than 15 separators in one control sequence's parameters. Controls
// act inside an escape or a sequence without ending it (ESC, CAN and SUB
// aside), NUL and DEL are nothing wherever they come, and an escape opens
// a sequence with [ after any intermediates and bytes beyond ASCII.
bool overrunsParameters(const std::string& s) {
    enum class Stage { text, escape, csi } stage = Stage::text;
    int separators = 0;
    for (const char c : s) {
        const bool ignored = (c >= 0 && c < 0x20 && c != 0x1B && c != 0x18 && c != 0x1A) || c == 0x7F;
        if (c == 0x1B) {
            stage = Stage::escape;
        } else if (c == 0x18 || c == 0x1A) {
            stage = Stage::text;
        } else if (ignored) {
            continue;
        } else if (stage == Stage::escape) {
            // Bytes beyond ASCII and intermediates keep the escape open.
            const bool open = static_cast<uint8_t>(c) >= 0x80 || (c >= 0x20 && c <= 0x2F);
            stage = c == '[' ? Stage::csi : open ? Stage::escape : Stage::text;
            separators = 0;
        } else if (stage == Stage::csi && c >= 0x30 && c <= 0x3F) {
            if ((c == ';' || c == ':') && ++separators > 15) return true;
        } else {
            stage = Stage::text;
        }
    }
    return false;
}

// A number of ten digits or more (leading zeros aside) anywhere.
bool hasHugeNumber(const std::string& s) {
    int digits = 0;
    for (const char c : s) {
        if (!isDigit(c)) digits = 0;
        else if (digits > 0 || c != '0') ++digits;
        if (digits >= 10) return true;
    }
    return false;
}

// A UTF-8 character cut off, a continuation byte on its own or a C1
// control as a character: libvterm's screen layer can crash on them or on
// what follows (C2 02 8F ESC [ J 1 at the bottom row, C2 8F in insert
// mode bring it down), which its state layer, ours, survives.
bool hasTroubleForScreenLayer(const std::string& s) {
    int pending = 0;
    uint8_t lead = 0;
    for (const char c : s) {
        const uint8_t byte = static_cast<uint8_t>(c);
        const bool continuation = byte >= 0x80 && byte < 0xC0;
        if (pending > 0 ? !continuation : continuation) return true;
        if (lead == 0xC2 && byte < 0xA0) return true;
        lead = continuation ? 0 : byte;
        if (continuation) --pending;
        else if (byte >= 0xC0) pending = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    }
    return pending > 0;
}

// A character that may be wide and a b that may end a repeat: libvterm's
// screen layer writes past its row repeating a wide character up to the
// row's end (its state layer, ours, keeps to the row).
bool mayRepeatWide(const std::string& s) {
    bool wide = false;
    for (const char c : s) wide = wide || static_cast<uint8_t>(c) >= 0xE0;
    return wide && s.find('b') != std::string::npos;
}

// ----------------------------------------------- libvterm's own screen

// libvterm's screen layer; a repeat with nothing to repeat puts one glyph
// in the same cell forever, which its damage reports show.
class ReferenceScreen {
public:
    explicit ReferenceScreen(uint8_t startAttribute) : startAttribute_(startAttribute) {
        vterm_set_utf8(vt_, 1);
        callbacks_.damage = &ReferenceScreen::onDamage;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~ReferenceScreen() { vterm_free(vt_); }
    ReferenceScreen(const ReferenceScreen&) = delete;
    ReferenceScreen& operator=(const ReferenceScreen&) = delete;

    // False once libvterm has hung. A UTF-8 character cut off at the end
    // waits for the rest: libvterm shows one cut between two writes as two
    // replacement characters.
    bool feed(const char* bytes, size_t count) {
        std::string whole = held_ + std::string(bytes, count);
        size_t tail = 0;
        while (tail < whole.size() && tail < 6 && (whole[whole.size() - 1 - tail] & 0xC0) == 0x80) ++tail;
        const uint8_t lead = tail < whole.size() ? static_cast<uint8_t>(whole[whole.size() - 1 - tail]) : 0;
        const size_t needs = lead >= 0xFC ? 5 : lead >= 0xF8 ? 4 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        const size_t cut = lead >= 0xC0 && lead < 0xFE && tail < needs ? tail + 1 : 0;
        held_ = whole.substr(whole.size() - cut);
        whole.resize(whole.size() - cut);
        return write(whole.data(), whole.size());
    }
    bool write(const char* bytes, size_t count) {
        if (hung_) return false;
        repeats_ = 0;
        limit_ = 4 * count + 256;
        if (setjmp(escape_) != 0) {
            hung_ = true;
            return false;
        }
        vterm_input_write(vt_, bytes, count);
        return true;
    }
    void load(Position cursor) {
        const std::string home = "\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.column) + "H";
        feed(home.data(), home.size());
    }

    // Colours beyond the 16 are libvterm's own business: only the
    // character is held against them.
    bool matches(const Cell& cell, int row, int column) const {
        VTermScreenCell theirs{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &theirs);
        if (character(theirs.chars[0]) != cell.character) return false;
        if (!plain(theirs.fg) || !plain(theirs.bg)) return true;
        uint8_t foreground = colour(theirs.fg, startAttribute_ & 0x0F);
        uint8_t background = colour(theirs.bg, (startAttribute_ >> 4) & 0x07);
        if (theirs.attrs.bold) foreground |= 8;
        if (theirs.attrs.reverse) std::swap(foreground, background); // the screen's reverse in it
        const uint8_t attribute =
            static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | (theirs.attrs.blink ? 0x80 : 0));
        return attribute == cell.attribute;
    }
    Position cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
        return Position{static_cast<uint8_t>(position.row + 1),
                        static_cast<uint8_t>(position.col < 80 ? position.col + 1 : 80)};
    }

private:
    static int onDamage(VTermRect rect, void* user) {
        auto* self = static_cast<ReferenceScreen*>(user);
        const bool same = std::memcmp(&rect, &self->lastDamage_, sizeof rect) == 0;
        self->repeats_ = same ? self->repeats_ + 1 : 0;
        self->lastDamage_ = rect;
        if (self->repeats_ > self->limit_) std::longjmp(self->escape_, 1);
        return 1;
    }
    static bool plain(VTermColor colour) {
        return (colour.type & VTERM_COLOR_DEFAULT_MASK) != 0 ||
               (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16);
    }
    static uint8_t colour(VTermColor colour, uint8_t start) {
        if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return start;
        const uint8_t index = colour.indexed.idx; // ANSI order: blue and red swap places
        return static_cast<uint8_t>((index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2));
    }
    static uint8_t character(uint32_t code) {
        if (code == 0 || code == UINT32_MAX) return ' ';
        if (code >= 0x20 && code < 0x7F) return static_cast<uint8_t>(code);
        for (int pc = 1; pc < 0x20; ++pc) {
            if (cp437ToUnicode[pc] == code) return static_cast<uint8_t>(pc);
        }
        if (cp437ToUnicode[0x7F] == code) return 0x7F;
        const uint8_t high = cp437FromUnicode(code);
        return high != 0 ? high : '?';
    }

    uint8_t startAttribute_ = 0x07;
    VTerm* vt_ = vterm_new(25, 80);
    VTermScreen* screen_ = vterm_obtain_screen(vt_);
    VTermScreenCallbacks callbacks_{};
    bool hung_ = false;
    std::string held_;
    VTermRect lastDamage_{};
    size_t repeats_ = 0;
    size_t limit_ = 0;
    std::jmp_buf escape_{};
};

// ------------------------------------------------------------ the checks

void sameOrAbort(CommandScreen& a, CommandScreen& b, Screen& shownA) {
    Screen shownB = shownA;
    a.copyInto(shownA);
    b.copyInto(shownB);
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            const Cell& x = shownA.cell(row, column);
            const Cell& y = shownB.cell(row, column);
            if (x.character == y.character && x.attribute == y.attribute) continue;
            std::fprintf(stderr, "cell %d,%d is %02x in %02x past the emulator, %02x in %02x through it\n", row,
                         column, x.character, x.attribute, y.character, y.attribute);
            std::abort();
        }
    }
    if (a.cursor().row != b.cursor().row || a.cursor().column != b.cursor().column) std::abort();
    if (a.scrolledOff() != b.scrolledOff()) std::abort();
    const uint64_t kept = a.scrolledOff() < CommandScreen::keptRowCount ? a.scrolledOff()
                                                                        : CommandScreen::keptRowCount;
    const uint64_t first = a.scrolledOff() - kept;
    if (kept == 0) return;
    std::vector<GridRow> rowsA(kept);
    std::vector<GridRow> rowsB(kept);
    a.rowsScrolledOff(first, static_cast<uint32_t>(kept), rowsA.data());
    b.rowsScrolledOff(first, static_cast<uint32_t>(kept), rowsB.data());
    if (std::memcmp(rowsA.data(), rowsB.data(), sizeof(GridRow) * kept) != 0) std::abort();
}

void sameAsLibvtermOrAbort(const Screen& shown, const CommandScreen& model, const ReferenceScreen& reference) {
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            const Cell& cell = shown.cell(row, column);
            if (reference.matches(cell, row, column)) continue;
            std::fprintf(stderr, "cell %d,%d is %02x in %02x, not libvterm's\n", row, column, cell.character,
                         cell.attribute);
            std::abort();
        }
    }
    const Position ours = model.cursor();
    const Position theirs = reference.cursor();
    if (ours.row == theirs.row && ours.column == theirs.column) return;
    std::fprintf(stderr, "cursor %d,%d, libvterm's %d,%d\n", ours.row, ours.column, theirs.row, theirs.column);
    std::abort();
}

// The stream as libvterm's screen may take it: its settings requests made
// into strings it ignores (they change no cell); empty when it cannot.
std::string forLibvterm(std::string s) {
    if (overrunsParameters(s) || hasHugeNumber(s) || hasTroubleForScreenLayer(s) || mayRepeatWide(s)) {
        return std::string();
    }
    for (size_t at = s.find("\x1bP$q"); at != std::string::npos; at = s.find("\x1bP$q", at)) {
        s[at + 3] = 'y';
    }
    // Any other $q may be a request too: libvterm reads one behind other
    // bytes at a DCS's start (ESC P - R $ q), behind intermediates before
    // the P, and with NUL, DEL and controls anywhere between.
    std::string seen;
    for (const char c : s) {
        const bool ends = c == 0x1B || c == 0x18 || c == 0x1A || c == 0x07;
        if ((c < 0 || c >= 0x20 || ends) && c != 0x7F) seen += c;
    }
    return seen.find("$q") == std::string::npos ? s : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // libvterm has no blinking default colours to start in.
    const uint8_t startAttribute = data[0] & 0x7F;
    Pieces pieces(data[1]);
    const std::string output = outputOf(data + 2, size - 2);
    const std::string theirs = forLibvterm(output);
    const bool compareWithLibvterm = !output.empty() && !theirs.empty();
    QuietDisplay display;
    CommandScreen inPieces(display, startAttribute);
    CommandScreen throughEmulator(display, startAttribute);
    ReferenceScreen reference(startAttribute);
    if (!inPieces.ready() || !throughEmulator.ready()) return 0;
    Screen start{};
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            start.cellAt(row, column) = Cell{' ', startAttribute};
        }
    }
    const Position home{Screen::rows, 1};
    inPieces.load(start, home);
    throughEmulator.load(start, home);
    reference.load(home);
    bool referenceAlive = compareWithLibvterm;
    for (size_t at = 0; at < output.size();) {
        const size_t count = std::min(pieces.next(), output.size() - at);
        inPieces.feed(output.data() + at, count);
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            if (output[at + i] != '\r' && i + 1 < count) continue;
            throughEmulator.feed(output.data() + at + from, i + 1 - from);
            from = i + 1;
        }
        if (referenceAlive) referenceAlive = reference.feed(theirs.data() + at, count);
        at += count;
    }
    Screen shown = start;
    sameOrAbort(inPieces, throughEmulator, shown);
    if (referenceAlive) sameAsLibvtermOrAbort(shown, inPieces, reference);
    return 0;
}
