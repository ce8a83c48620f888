// Start to first screen: from just before the spawn to the read that
// brings the last byte of the complete first screen, for Portalix, the
// one-write floor (a plain dynamically linked C program writing the very
// same bytes in one write), the same floor linked statically as Portalix
// is (for what the link alone is worth), and dialog.
//
//   bench_startup --build DIR [--runs N] [portalix=PROGRAM] [before=PROGRAM]
//
// portalix= times another build of it in the place of the one in DIR;
// before= times a second build beside it, in the same rounds (an earlier
// commit's, or another link of this one), whose first screen must be the same.
//   bench_startup --capture PORTALIX OUT_FILE   (the floor's bytes, at build time)
//
// Each contender's byte count and screen come from a first, untimed run.
// A timed run does nothing between the spawn and the last byte but read
// into a buffer: the terminal query is not answered (Portalix does not
// wait for the answer before its first frame), and the bytes go to the
// screen only afterwards, where the screen is checked against the one the
// untimed run showed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/harness/session.h"

namespace bench {
namespace {

constexpr size_t mostBytes = 16384;

struct Contender {
    Contender(std::string name_, Spawn spawn_) : name(std::move(name_)), spawn(std::move(spawn_)) {}
    std::string name;
    Spawn spawn;
    std::string bytes;             // the untimed run's first screen, byte for byte
    std::vector<std::string> rows; // its screen's text
    std::vector<GridCell> cells;   // and every cell with its colours, then the cursor
    std::vector<double> times_ms;
};

std::vector<std::string> rowsOf(const VtScreen& screen) {
    std::vector<std::string> rows;
    for (int row = 0; row < bench::rows; ++row) rows.push_back(screen.rowText(row));
    return rows;
}

std::vector<GridCell> cellsOf(const VtScreen& screen) {
    std::vector<GridCell> cells;
    for (int row = 0; row < bench::rows; ++row) {
        for (int column = 0; column < columns; ++column) cells.push_back(screen.cell(row, column));
    }
    cells.push_back(GridCell{0, screen.cursorRow(), screen.cursorColumn(), screen.cursorVisible() ? 1 : 0});
    return cells;
}

// The untimed run: everything up to half a second of quiet, queries answered.
void calibrate(Contender& contender, std::string_view mark) {
    Session session(contender.spawn);
    session.readUntil([&] { return session.screen.contains(mark); });
    session.readUntilQuiet(500, 10000);
    if (!session.screen.contains(mark))
        cannotMeasure(contender.name + " showed no first screen:\n" + session.screen.dump());
    contender.bytes = session.output;
    contender.rows = rowsOf(session.screen);
    contender.cells = cellsOf(session.screen);
}

// One timed run: read(2) into a buffer until the bytes are all there.
void timedRun(Contender& contender) {
    static char buffer[mostBytes];
    const size_t expected = contender.bytes.size();
    size_t got = 0;
    PtyProgram program(contender.spawn);
    while (got < expected) {
        const ssize_t n = program.readSome(buffer + got, sizeof buffer - got, 10000);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    const int64_t took_ns = program.lastReadNs() - program.startedNs();
    program.kill();
    // The terminal's and the process's teardown goes on in the kernel's
    // workers for a while; the next run starts on a settled machine.
    usleep(3000);
    if (got < expected) cannotMeasure(contender.name + ": first screen incomplete");
    VtScreen screen;
    screen.feed(std::string_view(buffer, got));
    if (cellsOf(screen) != contender.cells)
        cannotMeasure(contender.name + ": a timed run showed another screen:\n" + screen.dump());
    contender.times_ms.push_back(static_cast<double>(took_ns) / 1e6);
}

// The welcome screen's text with its blank rows run together, for dialog.
std::string welcomeText(const std::vector<std::string>& rows) {
    std::string text;
    int blanks = 0;
    for (const std::string& row : rows) {
        if (row.empty()) {
            ++blanks;
            continue;
        }
        if (!text.empty()) text += blanks > 0 ? "\n\n" : "\n";
        blanks = 0;
        text += row;
    }
    return text;
}

int capture(const std::string& portalix, const std::string& out_path) {
    const Scratch scratch;
    Contender contender("portalix", scratch.spawn({portalix}));
    calibrate(contender, welcomeMark);
    std::ofstream out(out_path);
    for (size_t i = 0; i < contender.bytes.size(); ++i) {
        out << (i > 0 ? "," : "") << static_cast<unsigned>(static_cast<unsigned char>(contender.bytes[i]));
    }
    out << "\n";
    return out ? 0 : 2;
}

void codesCost(const Options& options) {
    const std::string command = options.tool("codes_cost") + " xterm-256color";
    FILE* pipe = popen(command.c_str(), "r");
    double first_us = 0;
    double warm_us = 0;
    if (pipe != nullptr && std::fscanf(pipe, "%lf %lf", &first_us, &warm_us) == 2) {
        std::printf(
            "   %.2f ms of it working out its escape sequences from terminfo (codes_cost: a first call;"
            " %.2f ms once warm)\n",
            first_us / 1000, warm_us / 1000);
    }
    if (pipe != nullptr) pclose(pipe);
}

const Contender* named(const std::vector<Contender>& contenders, const std::string& prefix) {
    for (const Contender& c : contenders) {
        if (c.name.rfind(prefix, 0) == 0) return &c;
    }
    return nullptr;
}

void report(std::vector<Contender>& contenders, const Options& options) {
    std::printf("   %-34s %10s %8s %8s %7s\n", "program", "median ms", "p10", "p90", "bytes");
    for (const Contender& c : contenders) {
        std::printf("   %-34s %10.3f %8.3f %8.3f %7zu\n", c.name.c_str(), medianOf(c.times_ms),
                    quantileOf(c.times_ms, 0.1), quantileOf(c.times_ms, 0.9), c.bytes.size());
    }
    const double portalix = medianOf(contenders[0].times_ms);
    const double floor = medianOf(contenders[1].times_ms);
    const double staticFloor = medianOf(contenders[2].times_ms);
    std::printf("   portalix %.3f ms, one-write floor %.3f ms: %.2fx\n", portalix, floor, ratioOf(portalix, floor));
    std::printf(
        "   the floor linked statically %.3f ms (%+.3f ms against the plain floor); portalix against it: %.2fx\n",
        staticFloor, staticFloor - floor, ratioOf(portalix, staticFloor));
    codesCost(options);
    if (const Contender* before = named(contenders, "portalix, build before")) {
        const double time = medianOf(before->times_ms);
        std::printf("   the build before %.3f ms: %.2fx the floor (this build %.2fx)\n", time, ratioOf(time, floor),
                    ratioOf(portalix, floor));
    }
    if (const Contender* dialog = named(contenders, "dialog")) {
        const double time = medianOf(dialog->times_ms);
        std::printf("   dialog --msgbox %.3f ms: %.2fx portalix's time\n", time, ratioOf(time, portalix));
    }
    std::printf(
        "   (runs: %d each, interleaved in a shuffled order; every timed screen checked cell by cell, colours and cursor too, against the untimed run's)\n",
        options.runs);
}

int run(const Options& options) {
    std::printf("\n== 1. Start to first screen (spawn to the last byte of the complete first screen, 80x25 pty)\n");
    const Scratch scratch;
    std::vector<Contender> contenders;
    contenders.emplace_back("portalix", scratch.spawn({options.value("portalix", options.tool("portalix"))}));
    calibrate(contenders[0], welcomeMark);
    contenders.emplace_back("one-write floor (C, dynamic)", scratch.spawn({options.tool("one_frame")}));
    contenders.emplace_back("the floor, linked statically", scratch.spawn({options.tool("one_frame_static")}));
    for (size_t i = 1; i < contenders.size(); ++i) {
        calibrate(contenders[i], welcomeMark);
        if (contenders[i].bytes != contenders[0].bytes) cannotMeasure(contenders[i].name + " writes other bytes");
    }
    const std::string dialog = "/usr/bin/dialog";
    if (access(dialog.c_str(), X_OK) == 0) {
        contenders.emplace_back("dialog --msgbox (the welcome text)",
                                scratch.spawn({dialog, "--msgbox", welcomeText(contenders[0].rows), "25", "80"}));
        calibrate(contenders.back(), "OK");
    } else {
        std::printf("   dialog is not installed: left out\n");
    }
    const std::string before = options.value("before", "");
    if (!before.empty()) {
        contenders.emplace_back("portalix, build before", scratch.spawn({before}));
        calibrate(contenders.back(), welcomeMark);
        if (contenders.back().cells != contenders[0].cells) cannotMeasure("the build before shows another screen");
    }
    // Each round in an order of its own (the same orders on every run of
    // the benchmark): in a fixed rotation each contender would always come
    // right after the same one, Portalix after dialog, whose 7 ms leave the
    // caches to the next program in a state of their own.
    std::vector<size_t> order(contenders.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::mt19937 shuffler(20261223);
    for (int run = 0; run < options.runs; ++run) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const size_t k : order) timedRun(contenders[k]);
    }
    report(contenders, options);
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--capture") return bench::capture(argv[2], argv[3]);
    return bench::run(bench::parseOptions(argc, argv));
}
