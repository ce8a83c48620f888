// Key to screen in the line editor (the level prompt): 255 characters
// appended, 255 typed over the full line from Home, 255 inserted at its
// start. Each key is timed from its write to the read that brings the end
// of its frame (the cursor shown again). The screen is checked after
// each key (the key's character right before the cursor) and after each
// pass (the whole line as typed).
// After each of Portalix's keys one goes to echo_keys, which answers with
// the smallest frame possible: the round trip through the
// pseudo-terminal and the driver alone.
//
//   bench_keys --build DIR
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/harness/session.h"

namespace bench {
namespace {

struct Sample {
    int length = 0; // of the line after the key
    double took_us = 0;
    size_t bytes = 0; // of the frame
};

// The cell left of the cursor: at the start of a row, the last of the row above.
uint32_t beforeCursor(const VtScreen& screen) {
    int row = screen.cursorRow();
    int column = screen.cursorColumn() - 1;
    if (column < 0) {
        --row;
        column = columns - 1;
    }
    return row < 0 ? 0 : screen.cell(row, column).codePoint;
}

struct Place {
    int row = 0;
    int column = 0;
};

Place cursorOf(const VtScreen& screen) { return Place{screen.cursorRow(), screen.cursorColumn()}; }

// length cells from the place on, in reading order, as text.
std::string cellsFrom(const VtScreen& screen, Place from, size_t length) {
    std::string out;
    for (int at = from.row * columns + from.column; out.size() < length && at < rows * columns; ++at) {
        const uint32_t c = screen.cell(at / columns, at % columns).codePoint;
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

void checkLine(const VtScreen& screen, Place from, const std::string& expected, const char* pass) {
    if (cellsFrom(screen, from, expected.size()) != expected) {
        cannotMeasure(std::string("after ") + pass + " the line is not the one typed:\n" + screen.dump());
    }
}

// One key to the end of its frame. While it is timed the driver only
// reads and looks through the new bytes for the frame's end.
Sample measure(Session& session, std::string_view key, bool check = true) {
    static char buffer[1 << 16];
    size_t got = 0;
    const int64_t sent_ns = nowNs();
    session.send(key);
    bool ended = false;
    while (!ended && got < sizeof buffer) {
        const ssize_t n = session.program.readSome(buffer + got, sizeof buffer - got, 5000);
        if (n <= 0) break;
        const size_t from = got >= showCursor.size() ? got - showCursor.size() + 1 : 0;
        got += static_cast<size_t>(n);
        ended = memmem(buffer + from, got - from, showCursor.data(), showCursor.size()) != nullptr;
    }
    const int64_t took_ns = session.program.lastReadNs() - sent_ns;
    if (!ended) cannotMeasure("no frame for the key " + std::string(key));
    const size_t before = session.output.size();
    session.take(std::string_view(buffer, got));
    session.readUntilQuiet(3); // the rest of the frame, should more come
    if (check && beforeCursor(session.screen) != static_cast<unsigned char>(key[0])) {
        cannotMeasure("typed " + std::string(key) + ", and it is not right before the cursor:\n" +
                      session.screen.dump());
    }
    return Sample{0, static_cast<double>(took_ns) / 1e3, session.output.size() - before};
}

// A key that is not measured: it may change no cell, so its frame (a
// cursor move) has no end mark; quiet ends it.
void unmeasured(Session& session, std::string_view key) {
    session.send(key);
    session.readUntilQuiet(50);
}

std::vector<Sample> typeLine(Session& session, const char* characters, const std::function<void()>& then) {
    std::vector<Sample> samples;
    for (int k = 0; k < 255; ++k) {
        Sample sample = measure(session, std::string_view(characters + k % 10, 1));
        sample.length = k + 1;
        samples.push_back(sample);
        then();
    }
    return samples;
}

struct Pass {
    const char* name;
    std::vector<Sample> samples;
};

void report(const std::vector<Pass>& passes, const std::vector<double>& floor_us) {
    const int buckets[5][2] = {{1, 32}, {33, 64}, {65, 128}, {129, 192}, {193, 255}};
    std::printf("   %-30s", "median us by line length:");
    for (const auto& b : buckets) std::printf(" %8s", (std::to_string(b[0]) + "-" + std::to_string(b[1])).c_str());
    std::printf("\n");
    std::vector<double> all_us;
    double growth = 0;
    for (const Pass& pass : passes) {
        std::printf("   %-30s", pass.name);
        std::vector<double> in_bucket[5];
        for (const Sample& s : pass.samples) {
            for (int b = 0; b < 5; ++b) {
                if (s.length >= buckets[b][0] && s.length <= buckets[b][1]) in_bucket[b].push_back(s.took_us);
            }
            all_us.push_back(s.took_us);
        }
        for (const auto& times : in_bucket) std::printf(" %8.0f", medianOf(times));
        std::printf("\n");
        growth = std::max(growth, ratioOf(medianOf(in_bucket[4]), medianOf(in_bucket[0])));
    }
    for (const Pass& pass : passes) {
        std::vector<double> sizes;
        for (const Sample& s : pass.samples) sizes.push_back(static_cast<double>(s.bytes));
        std::printf("   %-30s frame bytes: min %.0f, median %.0f, max %.0f\n", pass.name, quantileOf(sizes, 0),
                    medianOf(sizes), quantileOf(sizes, 1));
    }
    const double portalix = medianOf(all_us);
    const double floor = medianOf(floor_us);
    std::printf("   all %zu keys: median %.0f us, p90 %.0f us; bare echo, interleaved: median %.0f us, p90 %.0f us\n",
                all_us.size(), portalix, quantileOf(all_us, 0.9), floor, quantileOf(floor_us, 0.9));
    std::printf("   portalix / echo: %.2fx; lines of 193-255 against 1-32, the largest of the passes: %.2fx\n",
                ratioOf(portalix, floor), growth);
}

int run(const Options& options) {
    std::printf("\n== 3. Key to screen in the line editor (level prompt), by line length\n");
    const Scratch scratch;
    Session portalix(scratch.spawn({options.tool("portalix")}));
    toMainMenu(portalix);
    portalix.send("2");
    portalix.readUntilQuiet(200);
    // The floor takes a key right after each of Portalix's, so that both
    // see the same machine at the same moment.
    Session echo(scratch.spawn({options.tool("echo_keys")}));
    echo.readUntilQuiet(100);
    std::vector<double> floor_us;
    const auto floorKey = [&] { floor_us.push_back(measure(echo, "a", false).took_us); };
    // A frame is found by its end, which only a frame that changes a cell
    // has: the characters are ones the level screen does not show, and
    // each pass types other ones than the pass before.
    const auto typed = [](const char* characters, bool reversed) {
        std::string line;
        for (int k = 0; k < 255; ++k) line += characters[(reversed ? 254 - k : k) % 10];
        return line;
    };
    std::vector<Pass> passes;
    const Place lineStart = cursorOf(portalix.screen);
    passes.push_back({"append, line grows 1..255", typeLine(portalix, "#$%&*+=~^@", floorKey)});
    checkLine(portalix.screen, lineStart, typed("#$%&*+=~^@", false), passes.back().name);
    unmeasured(portalix, home);
    passes.push_back({"overwrite, line full at 255", typeLine(portalix, "<>[]{}|;/_", floorKey)});
    checkLine(portalix.screen, lineStart, typed("<>[]{}|;/_", false), passes.back().name);
    unmeasured(portalix, home);
    unmeasured(portalix, ctrlEnd);
    // Home leaves insert mode, so each character goes in after Home and Ins.
    const std::string homeInsert = std::string(home) + std::string(insertKey);
    unmeasured(portalix, homeInsert);
    passes.push_back({"insert at line start, 1..255", typeLine(portalix, "0123456789", [&] {
                          floorKey();
                          unmeasured(portalix, homeInsert);
                      })});
    checkLine(portalix.screen, lineStart, typed("0123456789", true), passes.back().name);
    report(passes, floor_us);
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) { return bench::run(bench::parseOptions(argc, argv)); }
