// Bytes to the terminal for a typical run, against ncurses drawing the
// very same sequence of screens (ncurses_replay), each screen ncurses drew
// checked against the one it was handed.
//
//   bench_bytes --build DIR
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "bench/harness/typical_run.h"

namespace bench {
namespace {

// Writes the file that ncurses_replay is given: for each step a "G" line with the cursor's row,
// column and visibility, then one line per screen row. A cell is its code point in hex and its
// colours and flags in decimal, so an A in colour 7 on 0 without flags becomes "41,7,0,0".
void writeGrids(const std::string& path, const std::vector<Step>& steps) {
    std::ofstream out(path);
    for (const Step& step : steps) {
        const Grid& g = step.grid;
        out << "G " << g.cursorRow << " " << g.cursorColumn << " " << (g.cursorVisible ? 1 : 0) << "\n";
        for (const auto& row : g.cells) {
            for (int column = 0; column < columns; ++column) {
                const GridCell& c = row[column];
                // Room enough for the longest cell: a space, eight hex digits, three commas and
                // three signed numbers of up to 11 characters come to 45, plus the closing null.
                char cell[64];
                std::snprintf(cell, sizeof cell, "%s%x,%d,%d,%d", column > 0 ? " " : "", c.codePoint, c.foreground,
                              c.background, c.flags);
                out << cell;
            }
            out << "\n";
        }
    }
}

// What a cell looks like: a blank shows only its background (a reversed
// one its foreground), whatever colour its pen had.
bool sameLook(const GridCell& a, const GridCell& b) {
    const auto look = [](const GridCell& c) {
        if (c.codePoint != ' ') return c;
        // Blanks all get the same foreground, -2, and no flags, so only the visible background can
        // tell two of them apart. With flag 4 set, a blank of 7 on 4 shows 7 and equals a plain
        // blank on background 7.
        return GridCell{' ', -2, (c.flags & 4) != 0 ? c.foreground : c.background, 0};
    };
    return look(a) == look(b);
}

// Compares the cells alone: a different cursor position or visibility does not make two screens
// differ here.
bool sameCells(const Grid& a, const Grid& b) {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!sameLook(a.cells[row][column], b.cells[row][column])) return false;
        }
    }
    return true;
}

// Both vectors run parallel to the steps: entry i is the byte count and the cell check for step i.
struct Replay {
    std::vector<size_t> bytes;
    std::vector<bool> faithful;
};

// Steps ncurses_replay through the grids with one key per screen and takes the growth of the
// session's output as each screen's cost. It needs at least one step, since the closing bytes are
// added to the last entry.
Replay replay(const Options& options, const Scratch& scratch, const std::vector<Step>& steps) {
    const std::string path = scratch.root + "/grids.txt";
    writeGrids(path, steps);
    Session session(scratch.spawn({options.tool("ncurses_replay"), path}));
    Replay out;
    for (size_t i = 0; i < steps.size(); ++i) {
        const size_t before = session.output.size();
        // The first screen comes without a key, so its count includes whatever ncurses sends to
        // start up.
        if (i > 0) session.send("x");
        session.readUntilQuiet(200);
        out.bytes.push_back(session.output.size() - before);
        out.faithful.push_back(sameCells(gridOf(session.screen), steps[i].grid));
    }
    const size_t before = session.output.size();
    session.send("x");
    session.readToEnd(10000);
    out.bytes.back() += session.output.size() - before; // endwin belongs to the last screen
    return out;
}

// Portalix's bytes by what they do.
std::map<std::string, size_t> breakdown(const std::string& stream) {
    std::map<std::string, size_t> kinds;
    size_t at = 0;
    while (at < stream.size()) {
        size_t end = at + 1;
        std::string kind;
        // Unsigned, so that UTF-8 lead bytes compare as 0xc0 and above instead of as negative
        // numbers.
        const unsigned char c = static_cast<unsigned char>(stream[at]);
        if (c == 0x1b && at + 1 < stream.size() && stream[at + 1] == '[') {
            // Parameters run up to the final byte, 0x40 to 0x7e. For ESC [ 1 2 ; 5 H the scan
            // starts at offset 2, stops at the H at 6, and the step past it makes the length 7.
            end = at + 2;
            while (end < stream.size() && (stream[end] < 0x40 || stream[end] > 0x7e)) ++end;
            ++end;
            const std::string seq = stream.substr(at, end - at);
            const char final = seq.back();
            // The final byte decides first; only what it leaves open is looked at by prefix or by
            // the space before it. The sequence holds at least ESC and [, so looking two from the
            // end stays inside it.
            if (final == 'H' || final == 'd' || final == 'G') kind = "cursor addressing";
            else if (final == 'm') kind = "colours";
            else if (seq.rfind("\x1b[?25", 0) == 0 || seq.rfind("\x1b[?12", 0) == 0 || seq[seq.size() - 2] == ' ')
                kind = "cursor show/hide/shape";
            else kind = "other sequences";
        } else if (c == 0x1b) {
            // ESC ( and ESC ) carry one more byte, which must be taken here or it would be counted
            // as a printed cell.
            end = at + (at + 1 < stream.size() && (stream[at + 1] == '(' || stream[at + 1] == ')') ? 3 : 2);
            kind = stream[at + 1] == '(' ? "colours" : "other sequences";
        } else if (c < 0x20) {
            kind = "other sequences";
        } else if (c >= 0xc0) {
            while (end < stream.size() && (static_cast<unsigned char>(stream[end]) & 0xc0) == 0x80) ++end;
            kind = "other cells";
        } else {
            kind = c == ' ' ? "blank cells" : "other cells";
        }
        // A sequence cut off by the end of the stream can put end past it; without the clamp the
        // count would include bytes that never came.
        end = std::min(end, stream.size());
        // Each byte falls into exactly one kind, so the kinds add up to the stream's size.
        kinds[kind] += end - at;
        at = end;
    }
    return kinds;
}

// Portalix runs to its end first, because the screens it drew are the input of the ncurses replay.
// The per-step table and the totals come from the steps, while the breakdown by kind covers the
// session's whole output.
int run(const Options& options) {
    std::printf("\n== 2. Bytes to the terminal for a typical run, against ncurses drawing the same screens\n");
    const Scratch scratch;
    Session portalix(scratch.spawn({options.tool("portalix")}));
    const std::vector<Step> steps = typicalRun(portalix);
    portalix.program.wait();
    const Replay reference = replay(options, scratch, steps);
    std::printf("   %-34s %10s %10s\n", "step", "portalix", "ncurses");
    size_t total = 0;
    size_t total_reference = 0;
    bool faithful = true;
    for (size_t i = 0; i < steps.size(); ++i) {
        std::printf("   %-34s %10zu %10zu%s\n", steps[i].name.c_str(), steps[i].bytes, reference.bytes[i],
                    reference.faithful[i] ? "" : "  (ncurses drew another screen!)");
        total += steps[i].bytes;
        total_reference += reference.bytes[i];
        // One wrong screen is enough to mark the whole comparison, since the totals include its
        // bytes.
        faithful = faithful && reference.faithful[i];
    }
    std::printf("   %-34s %10zu %10zu\n", "total", total, total_reference);
    std::printf("   portalix / ncurses: %.2fx\n",
                ratioOf(static_cast<double>(total), static_cast<double>(total_reference)));
    std::printf("   where portalix's bytes go:");
    const char* separator = " ";
    for (const auto& [kind, bytes] : breakdown(portalix.output)) {
        std::printf("%s%s %zu", separator, kind.c_str(), bytes);
        separator = ", ";
    }
    std::printf("\n");
    if (!faithful)
        std::printf("   WARNING: ncurses did not draw every screen it was handed: its count is not comparable\n");
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) { return bench::run(bench::parseOptions(argc, argv)); }
