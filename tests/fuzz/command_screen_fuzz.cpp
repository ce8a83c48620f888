// A command's output into two command screens and into libvterm's own
// screen layer, all in the same random pieces. One command screen takes
// the pieces whole, so that whole plain lines at the bottom row go past
// the terminal emulator; the other takes each cut after every CR, so that
// no whole line comes at once and everything goes through the emulator.
// Their cells, cursor and the rows they scrolled off must be the same, and
// the cells and cursor must be those of libvterm's screen wherever
// libvterm itself takes the stream. The reference screen is given only
// what libvterm survives (the emulator guard's rules: no more than 16
// parameters, repeats it can count, no DCS text, so that it never answers
// a settings request it does not know) and gives up where it hangs (a
// repeat with nothing to repeat); libvterm also counts huge numbers
// wrongly and, in its screen layer, crashes on some broken UTF-8, C1
// controls and wide characters repeated, so those streams are held
// against the other screen only. A stream must never hang either screen
// (libFuzzer's -timeout).
//
// Bytes 0xF8 to 0xFF stand for pieces the fuzzer would hardly find alone;
// every other byte is itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/command/command_screen_posix.h"
#include "tests/common/reference_pc_cells.h"
#include "tests/common/reference_screen.h"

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

// Colours beyond the 16 are libvterm's own business: only the character
// is held against them.
bool matches(const Cell& cell, const ReferenceCell& theirs, uint8_t startAttribute) {
    const Cell expected = pcCellOf(theirs, startAttribute);
    if (expected.character != cell.character) return false;
    return !inPcColours(theirs) || expected.attribute == cell.attribute;
}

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

void sameAsLibvtermOrAbort(const Screen& shown, const CommandScreen& model, const ReferenceScreen& reference,
                           uint8_t startAttribute) {
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            const Cell& cell = shown.cell(row, column);
            if (matches(cell, reference.cell(row - 1, column - 1), startAttribute)) continue;
            std::fprintf(stderr, "cell %d,%d is %02x in %02x, not libvterm's\n", row, column, cell.character,
                         cell.attribute);
            std::abort();
        }
    }
    const Position ours = model.cursor();
    const Position theirs = pcCursorOf(reference);
    if (ours.row == theirs.row && ours.column == theirs.column) return;
    std::fprintf(stderr, "cursor %d,%d, libvterm's %d,%d\n", ours.row, ours.column, theirs.row, theirs.column);
    std::abort();
}

// Whether libvterm's screen layer takes the stream, once guarded.
bool libvtermScreenTakes(const std::string& s) {
    return !hasHugeNumber(s) && !hasTroubleForScreenLayer(s) && !mayRepeatWide(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // libvterm has no blinking default colours to start in.
    const uint8_t startAttribute = data[0] & 0x7F;
    Pieces pieces(data[1]);
    const std::string output = outputOf(data + 2, size - 2);
    const bool compareWithLibvterm = !output.empty() && libvtermScreenTakes(output);
    QuietDisplay display;
    CommandScreen inPieces(display, startAttribute);
    CommandScreen throughEmulator(display, startAttribute);
    ReferenceScreen reference;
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
    reference.feed("\x1b[25;1H");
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
        if (referenceAlive) referenceAlive = reference.feed(std::string_view(output).substr(at, count));
        at += count;
    }
    Screen shown = start;
    sameOrAbort(inPieces, throughEmulator, shown);
    if (referenceAlive) sameAsLibvtermOrAbort(shown, inPieces, reference, startAttribute);
    return 0;
}
