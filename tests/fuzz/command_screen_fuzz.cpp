// A command's output into two command screens in the same pieces: one
// takes them whole, so that whole plain lines at the bottom row go past
// the terminal emulator; the other takes each cut after every CR, so that
// no whole line comes at once and everything goes through the emulator
// (which, given an unfinished UTF-8 character, may take it differently
// cut elsewhere). Their cells, cursor and the rows they scrolled off must
// be the same. Bytes 0xFE and
// 0xFF stand for a long line and a line end, so that the fuzzer finds
// floods of lines easily; every other byte is itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/command/command_screen_posix.h"

namespace {

class QuietDisplay final : public Display {
public:
    void present(const Screen&, CursorView) override {}
    void beep() override {}
};

std::string outputOf(const uint8_t* data, size_t size) {
    std::string out;
    for (size_t at = 0; at < size; ++at) {
        if (data[at] == 0xFF) out += "\r\n";
        else if (data[at] == 0xFE) out += std::string(84, 'w');
        else out += static_cast<char>(data[at]);
    }
    return out;
}

void sameOrAbort(CommandScreen& a, CommandScreen& b) {
    Screen shownA{};
    Screen shownB{};
    a.copyInto(shownA);
    b.copyInto(shownB);
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            const Cell& x = shownA.cell(row, column);
            const Cell& y = shownB.cell(row, column);
            if (x.character != y.character || x.attribute != y.attribute) std::abort();
        }
    }
    if (a.cursor().row != b.cursor().row || a.cursor().column != b.cursor().column) std::abort();
    if (a.scrolledOff() != b.scrolledOff()) std::abort();
    const uint64_t kept = a.scrolledOff() < CommandScreen::keptRowCount ? a.scrolledOff()
                                                                       : CommandScreen::keptRowCount;
    const uint64_t first = a.scrolledOff() - kept;
    std::vector<GridRow> rowsA(kept);
    std::vector<GridRow> rowsB(kept);
    a.rowsScrolledOff(first, static_cast<uint32_t>(kept), rowsA.data());
    b.rowsScrolledOff(first, static_cast<uint32_t>(kept), rowsB.data());
    if (std::memcmp(rowsA.data(), rowsB.data(), sizeof(GridRow) * kept) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t startAttribute = data[0];
    const size_t piece = 64 + data[1] * 16;
    const std::string output = outputOf(data + 2, size - 2);
    QuietDisplay display;
    CommandScreen inPieces(display, startAttribute);
    CommandScreen throughEmulator(display, startAttribute);
    if (!inPieces.ready() || !throughEmulator.ready()) return 0;
    Screen start{};
    inPieces.load(start, Position{Screen::rows, 1});
    throughEmulator.load(start, Position{Screen::rows, 1});
    for (size_t at = 0; at < output.size(); at += piece) {
        const size_t count = output.size() - at < piece ? output.size() - at : piece;
        inPieces.feed(output.data() + at, count);
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            if (output[at + i] != '\r' && i + 1 < count) continue;
            throughEmulator.feed(output.data() + at + from, i + 1 - from);
            from = i + 1;
        }
    }
    sameOrAbort(inPieces, throughEmulator);
    return 0;
}
