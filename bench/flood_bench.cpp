// The output relay: a command that prints a flood of text, run through
// Portalix's Run (COMSPEC names a stand-in that execs it), timed from the
// key "1" to the end of Portalix (the closing screen included), against
// the same command on a plain 80x25 pseudo-terminal read as fast as it
// comes, from the spawn to the end. The loads: files of 79-column lines,
// each the text of the one before turned by one place, so that nearly
// every cell changes from frame to frame; and `seq`.
//
//   bench_flood --build DIR [mib=1,10,100] [seq=2000000] [rounds=5]
//
// While timed, the driver only reads into a buffer. After each run the
// screen is checked: for the plain terminal its last 24 rows are the
// command's last 24 lines; through Portalix the rows above the closing
// screen are the command's last lines, and the terminal's scrollback ends
// with the screenful of lines before them (reported, not required).
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/harness/session.h"

namespace bench {
namespace {

constexpr size_t drainKeeps = size_t{1} << 20;
constexpr size_t relayKeeps = size_t{256} << 20;

struct Load {
    std::string name;
    std::string command; // the stand-in interpreter that prints the flood
    std::vector<std::string> lastLines{};
};

void writeFloodFile(const std::string& path, size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    const std::string text = "the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTU ";
    size_t written = 0;
    for (size_t line = 0; written < bytes; ++line) {
        const size_t turn = line % text.size();
        char number[16];
        std::snprintf(number, sizeof number, "%08zu ", line);
        const std::string row = number + (text.substr(turn) + text.substr(0, turn)).substr(0, 70) + "\n";
        out << row;
        written += row.size();
    }
}

// The command's last lines, from a run of it into a pipe.
std::vector<std::string> lastLinesOf(const std::string& command, size_t count) {
    FILE* pipe = popen(command.c_str(), "r");
    std::deque<std::string> lines;
    std::string line;
    char buffer[1 << 16];
    for (size_t n; pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        for (size_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            // As a screen row reads: trailing blanks are not told apart from none.
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            line.clear();
            if (lines.size() > count) lines.pop_front();
        }
    }
    if (pipe != nullptr) pclose(pipe);
    return {lines.begin(), lines.end()};
}

// A screenful of lines above the screen, checked in the scrollback.
constexpr size_t scrollbackChecked = rows;

// The plain terminal's screen: the last 24 lines and the empty row below.
bool drainScreenRight(const std::string& tail, const Load& load) {
    VtScreen screen;
    screen.feed(tail);
    const size_t shown = rows - 1;
    for (size_t row = 0; row < shown; ++row) {
        if (screen.rowText(static_cast<int>(row)) != load.lastLines[load.lastLines.size() - shown + row])
            return false;
    }
    return screen.rowText(rows - 1).empty();
}

// Portalix's: the closing screen, and above it the command's last lines.
bool relayScreenRight(const VtScreen& screen, const Load& load) {
    const int closing = screen.rowWith(closingMark);
    if (closing < 1) return false;
    const size_t above = static_cast<size_t>(closing);
    for (size_t row = 0; row < above; ++row) {
        if (screen.rowText(static_cast<int>(row)) != load.lastLines[load.lastLines.size() - above + row])
            return false;
    }
    return true;
}

// The rows scrolled into the terminal's scrollback right above them.
bool relayScrollbackRight(const VtScreen& screen, const Load& load) {
    const size_t above = static_cast<size_t>(screen.rowWith(closingMark));
    const std::deque<std::string>& scrolled = screen.scrollback();
    if (scrolled.size() < scrollbackChecked) return false;
    for (size_t i = 0; i < scrollbackChecked; ++i) {
        const std::string& expected = load.lastLines[load.lastLines.size() - above - scrollbackChecked + i];
        if (scrolled[scrolled.size() - scrollbackChecked + i] != expected) return false;
    }
    return true;
}

double drainRound(const Scratch& scratch, const Load& load) {
    Capture capture(drainKeeps);
    PtyProgram program(scratch.spawn({load.command}));
    // Blocking reads: the command always ends, and the drain is the floor.
    while (capture.readFrom(program, -1) >= 0) {
    }
    const int64_t took_ns = program.lastReadNs() - program.startedNs();
    program.wait();
    if (!drainScreenRight(capture.tail(), load)) {
        VtScreen screen;
        screen.feed(capture.tail());
        cannotMeasure(load.name + ": the plain terminal's last screen is wrong:\n" + screen.dump());
    }
    return static_cast<double>(took_ns) / 1e9;
}

struct RelayRound {
    double seconds = 0;
    size_t frames = 0;
    uint64_t bytes = 0;
    double cpu_seconds = 0;
    bool scrollback = false;
};

size_t countOf(const std::string& haystack, std::string_view needle) {
    size_t count = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
}

RelayRound relayRound(const Options& options, const Scratch& scratch, const Load& load) {
    Session session(scratch.spawn({options.tool("portalix")}, {"COMSPEC=" + load.command}));
    toMainMenu(session);
    Capture capture(relayKeeps);
    const int64_t sent_ns = nowNs();
    session.send("1");
    while (capture.readFrom(session.program, 300000) > 0) {
    }
    RelayRound round;
    round.seconds = static_cast<double>(session.program.lastReadNs() - sent_ns) / 1e9;
    rusage usage{};
    session.program.wait(&usage);
    round.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (capture.total() > relayKeeps) cannotMeasure(load.name + ": more output than the driver keeps");
    const std::string relayed = capture.tail();
    round.bytes = capture.total();
    round.frames = countOf(relayed, hideCursor);
    session.take(relayed);
    if (!relayScreenRight(session.screen, load)) {
        cannotMeasure(load.name + ": the screen after the relay is wrong:\n" + session.screen.dump());
    }
    round.scrollback = relayScrollbackRight(session.screen, load);
    return round;
}

void measureLoad(const Options& options, const Scratch& scratch, const Load& load, int rounds) {
    std::vector<double> relay, drain, frames, bytes, cpu;
    int scrollbackRight = 0;
    for (int round = 0; round < rounds; ++round) {
        drain.push_back(drainRound(scratch, load));
        const RelayRound r = relayRound(options, scratch, load);
        relay.push_back(r.seconds);
        frames.push_back(static_cast<double>(r.frames));
        bytes.push_back(static_cast<double>(r.bytes));
        cpu.push_back(r.cpu_seconds);
        scrollbackRight += r.scrollback ? 1 : 0;
    }
    const double r = medianOf(relay);
    const double d = medianOf(drain);
    const double n = medianOf(frames);
    std::printf("   %-22s %9.3f s %9.3f s %7.2fx %7.0f %8.1f %10.0f %9.3f s %6d/%d\n", load.name.c_str(), r, d,
                ratioOf(r, d), n, n / r, medianOf(bytes), medianOf(cpu), scrollbackRight, rounds);
    std::printf("   %-22s fastest to slowest round: portalix %.3f to %.3f s, plain pty %.3f to %.3f s\n", "",
                quantileOf(relay, 0), quantileOf(relay, 1), quantileOf(drain, 0), quantileOf(drain, 1));
}

std::vector<size_t> numbersOf(const std::string& list) {
    std::vector<size_t> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) out.push_back(std::stoul(item));
    }
    return out;
}

int run(const Options& options) {
    std::printf("\n== 4. Output relay through Run, against a plain pseudo-terminal drained as fast as it comes\n");
    const Scratch scratch;
    const int rounds = std::stoi(options.value("rounds", "5"));
    std::vector<Load> loads;
    for (const size_t mib : numbersOf(options.value("mib", "1,10,100"))) {
        const std::string file = scratch.root + "/flood-" + std::to_string(mib) + ".txt";
        writeFloodFile(file, mib << 20);
        const std::string name = "FLOOD" + std::to_string(mib) + ".SH";
        loads.push_back(
            {std::to_string(mib) + " MiB of text", scratch.script(name, "#!/bin/sh\nexec cat '" + file + "'\n")});
    }
    for (const size_t count : numbersOf(options.value("seq", "2000000"))) {
        const std::string name = "SEQ" + std::to_string(count) + ".SH";
        loads.push_back({"seq 1 " + std::to_string(count),
                         scratch.script(name, "#!/bin/sh\nexec seq 1 " + std::to_string(count) + "\n")});
    }
    std::printf("   %-22s %11s %11s %8s %7s %8s %10s %11s %8s\n", "load", "portalix", "plain pty", "ratio", "frames",
                "frames/s", "bytes out", "cpu", "scrolled");
    for (Load& load : loads) {
        load.lastLines = lastLinesOf(load.command, rows + scrollbackChecked);
        if (load.lastLines.size() < rows + scrollbackChecked) cannotMeasure(load.name + ": too few lines");
        measureLoad(options, scratch, load, rounds);
    }
    std::printf(
        "   (medians of %d rounds; portalix: the key 1 to its end, the closing screen included; frames: cursor"
        " hides in its output; cpu: portalix and the command;"
        " scrolled: rounds whose terminal scrollback held the %zu lines right above the screen)\n",
        rounds, scrollbackChecked);
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) { return bench::run(bench::parseOptions(argc, argv)); }
