// Driving a program when nothing is being timed: its output kept whole
// and fed to the screen as it comes, the device-attributes request
// answered the way xterm answers it. And the surroundings every benchmark
// shares: a scratch directory with a `DOOM2` stand-in on PATH, the
// environment, and figures.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/harness/pty_program.h"
#include "bench/harness/vt_screen.h"

namespace bench {

[[noreturn]] void cannotMeasure(const std::string& why);

class Session {
public:
    explicit Session(const Spawn& spawn) : program(spawn) {}

    // Reads until done() holds; false when timeout_ms passed first or the
    // program ended without it.
    bool readUntil(const std::function<bool()>& done, int timeout_ms = 10000);
    // Reads until nothing has come for quiet_ms (or the end).
    void readUntilQuiet(int quiet_ms, int timeout_ms = 30000);
    bool readToEnd(int timeout_ms = 120000);
    // Takes in bytes read elsewhere (a timed stretch) as if read here.
    void take(std::string_view bytes);
    void send(std::string_view bytes) { program.send(bytes); }

    PtyProgram program;
    VtScreen screen;
    std::string output;

private:
    bool readOnce(int timeout_ms);
    size_t answered_from_ = 0;
};

// The scratch directory: work/ to run in, bin/ on PATH with the game's
// stand-in (it exits at once).
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string script(const std::string& name, const std::string& text) const;
    // 80x25 xterm-256color, UTF-8, the scratch HOME and PATH, and extra.
    Spawn spawn(std::vector<std::string> argv, std::vector<std::string> extra = {}) const;

    std::string root;
    std::string work;
    std::string bin;
};

// Command-line options every benchmark takes: --build DIR, --runs N.
struct Options {
    std::string build;
    int runs = 30;
    std::vector<std::string> rest; // NAME=VALUE options of the benchmark's own
    std::string tool(const std::string& name) const { return build + "/" + name; }
    std::string value(const std::string& name, const std::string& fallback) const;
};
Options parseOptions(int argc, char** argv);

double medianOf(std::vector<double> values);
double quantileOf(std::vector<double> values, double q);
double ratioOf(double a, double b);
std::string readFile(const std::string& path);

// Keys as xterm sends them.
constexpr std::string_view home = "\x1b[H";
constexpr std::string_view ctrlEnd = "\x1b[1;5F";
constexpr std::string_view insertKey = "\x1b[2~";
constexpr std::string_view enter = "\r";
// Portalix's screens the benchmarks find their way by.
constexpr std::string_view welcomeMark = "Press a key";
constexpr std::string_view mainMenuMark = "Please choose a number. (1 - 6)";
constexpr std::string_view closingMark = "Thank you for using Portalix";
// civis and cnorm's DEC mode: every frame that changes a cell while the
// cursor shows starts with the one, and ends with the other.
constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";

// From the start to the main menu: the welcome screen and two keys.
void toMainMenu(Session& session);

} // namespace bench
