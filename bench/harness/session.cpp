/*
 * Runs a program on a pseudo-terminal while nothing is timed, and sets up what such a run needs.
 * Bytes go from readOnce to take, which adds them to output, feeds the screen and answers
 * device-attributes queries; the waiting methods loop over readOnce, so a condition on the screen
 * sees whatever has been read so far. A Scratch has to exist before a Session starts, since spawn
 * puts its directories into the program's environment. The helpers for figures return NAN where
 * there is nothing to compute from.
 */
#include "bench/harness/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bench {

// Does not return, so a caller may go on as if its condition held. Status 1 sets a failed
// measurement apart from the usage error's 2.
void cannotMeasure(const std::string& why) {
    std::printf("   could not measure: %s\n", why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// False covers a timeout, the end and an error alike; callers that need to know which ask
// program.ended().
bool Session::readOnce(int timeout_ms) {
    char buffer[65536];
    const ssize_t got = program.readSome(buffer, sizeof buffer, timeout_ms);
    if (got <= 0) return false;
    take(std::string_view(buffer, static_cast<size_t>(got)));
    return true;
}

void Session::take(std::string_view bytes) {
    output.append(bytes);
    screen.feed(bytes);
    // The search starts at answered_from_ and moves past each match, so a query gets one answer
    // however often the output is searched again.
    for (size_t at; (at = output.find(deviceAttributesQuery, answered_from_)) != std::string::npos;) {
        program.send(deviceAttributesAnswer);
        answered_from_ = at + deviceAttributesQuery.size();
    }
    // A query may be split between two reads, so the last two bytes stay open to the next search.
    // With 10 bytes ending in ESC [, answered_from_ becomes 10 - 3 + 1 = 8, and a c arriving next
    // completes the match at 8. The size test keeps the unsigned subtraction from wrapping, and
    // max keeps the position from falling back behind an answered query.
    if (output.size() > deviceAttributesQuery.size()) {
        answered_from_ = std::max(answered_from_, output.size() - deviceAttributesQuery.size() + 1);
    }
}

bool Session::readUntil(const std::function<bool()>& done, int timeout_ms) {
    const int64_t deadline = nowNs() + int64_t{timeout_ms} * 1000000;
    while (!done()) {
        // Whole milliseconds, rounded down: less than one left counts as none, so readOnce is not
        // called with a timeout of 0.
        const int64_t left_ms = (deadline - nowNs()) / 1000000;
        if (left_ms <= 0 || program.ended()) return done();
        readOnce(static_cast<int>(left_ms));
    }
    return true;
}

// Each read gets a fresh quiet_ms, and the first that brings nothing ends the wait. The deadline
// is looked at between reads only, so the last read may run past it.
void Session::readUntilQuiet(int quiet_ms, int timeout_ms) {
    const int64_t deadline = nowNs() + int64_t{timeout_ms} * 1000000;
    while (nowNs() < deadline && !program.ended() && readOnce(quiet_ms)) {
    }
}

bool Session::readToEnd(int timeout_ms) {
    readUntil([this] { return program.ended(); }, timeout_ms);
    return program.ended();
}

void toMainMenu(Session& session) {
    if (!session.readUntil([&] { return session.screen.contains(welcomeMark); })) {
        cannotMeasure("no welcome screen:\n" + session.screen.dump());
    }
    // The welcome text can be there before the rest of its screen, so the first key waits for the
    // drawing to settle.
    session.readUntilQuiet(100);
    session.send("x");
    usleep(50000);
    session.send("x");
    if (!session.readUntil([&] { return session.screen.contains(mainMenuMark); })) {
        cannotMeasure("no main menu after two keys:\n" + session.screen.dump());
    }
    session.readUntilQuiet(100);
}

Scratch::Scratch() {
    char pattern[] = "/tmp/portalix-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's, hence a writable array, copied to root only
    // afterwards.
    if (mkdtemp(pattern) == nullptr) cannotMeasure("no scratch directory");
    root = pattern;
    work = root + "/work";
    bin = root + "/bin";
    mkdir(work.c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    // script writes into bin, so that directory has to be made first.
    script("DOOM2", "#!/bin/sh\nexit 0\n");
}

Scratch::~Scratch() {
    const std::string command = "rm -rf '" + root + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "left behind: %s\n", root.c_str());
}

std::string Scratch::script(const std::string& name, const std::string& text) const {
    const std::string path = bin + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is made executable.
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
    return path;
}

Spawn Scratch::spawn(std::vector<std::string> argv, std::vector<std::string> extra) const {
    Spawn out;
    out.argv = std::move(argv);
    // bin comes first on PATH, so a script there is found ahead of a system program of the same
    // name.
    out.environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + root, "PATH=" + bin + ":/usr/bin:/bin"};
    for (std::string& variable : extra) out.environment.push_back(std::move(variable));
    out.directory = work;
    return out;
}

std::string Options::value(const std::string& name, const std::string& fallback) const {
    for (const std::string& option : rest) {
        // The = is part of the comparison, so asking for "run" does not match "runs=5". The first
        // match wins, and "run=" gives an empty value, not the fallback.
        if (option.compare(0, name.size() + 1, name + "=") == 0) return option.substr(name.size() + 1);
    }
    return fallback;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--build" && i + 1 < argc) {
            options.build = argv[++i];
        } else if (argument == "--runs" && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else {
            options.rest.push_back(argument);
        }
    }
    // Made absolute because spawned programs start in the scratch work directory, where a relative
    // path would lead elsewhere. A directory that does not exist gives null and ends in the usage
    // message, like a missing --build.
    char* absolute = options.build.empty() ? nullptr : realpath(options.build.c_str(), nullptr);
    if (absolute == nullptr) {
        std::fprintf(stderr, "usage: %s --build DIR [--runs N] [NAME=VALUE ...]\n", argv[0]);
        std::exit(2);
    }
    options.build = absolute;
    std::free(absolute);
    // Lines as they are made, in order with what the programs run print.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return options;
}

// Sorts its own copy, so the caller's order stays. {9, 1, 4, 2} gives (2 + 4) / 2 = 3.
double medianOf(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double quantileOf(std::vector<double> values, double q) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    // Picks a value that occurs, without interpolating. Of four values, q 0.5 takes index 2; q 1
    // would give index 4 and is held to 3.
    return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

double ratioOf(double a, double b) { return b != 0 ? a / b : NAN; }

// A file that cannot be opened gives an empty string, as an empty one does.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace bench
