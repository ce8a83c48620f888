// Peak memory (ru_maxrss through rss_run, a fork of a small process) of
// Portalix on the typical run and on a run ended with Exit, against the
// one-write floor and dialog; Portalix's own high-water mark and its
// resident pages at the main menu from /proc; and the program's size.
//
//   bench_memory --build DIR
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/harness/typical_run.h"

namespace bench {
namespace {

// The kernel lists children by the thread that made them; the thread numbered like the process is
// its main one. If the process is gone the file does not open and the list is empty.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    for (pid_t child; in >> child;) out.push_back(child);
    return out;
}

// Fields of /proc/PID/status given in KiB, by name.
std::map<std::string, long> statusFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::map<std::string, long> out;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        // Leaves out the fields without a size, whose text std::stol could not convert. "VmHWM:
        // 5120 kB" is stored as VmHWM with 5120, since the conversion skips the leading blanks and
        // stops at the unit.
        if (colon == std::string::npos || line.find("kB") == std::string::npos) continue;
        out[line.substr(0, colon)] = std::stol(line.substr(colon + 1));
    }
    return out;
}

// Puts rss_run and a result file in front of the command, so {portalix} becomes {rss_run, out,
// portalix}. drive has to bring the program to its end or close to it, as only 30 seconds of
// reading follow.
long peakKib(const Options& options, const Scratch& scratch, std::vector<std::string> argv,
             const std::function<void(Session&)>& drive) {
    const std::string out = scratch.root + "/rss";
    argv.insert(argv.begin(), {options.tool("rss_run"), out});
    Session session(scratch.spawn(argv));
    drive(session);
    // Reading on to the end keeps a program that is still writing from blocking on a full
    // terminal. The wait then comes before the file is read, so that rss_run has finished with it.
    session.readToEnd(30000);
    session.program.wait();
    // The leading 0 turns an empty or missing file into 0, where std::stol would throw; "05120"
    // still reads as 5120 in base ten.
    return std::stol("0" + readFile(out));
}

// The session's own process is rss_run and the measured program is its child. Killing only the
// child leaves rss_run to collect the figure and write it.
void killChildren(Session& session) {
    for (const pid_t child : childrenOf(session.program.pid())) kill(child, SIGKILL);
}

// Returns the whole output, all lines with their newlines, or an empty string if the command could
// not be started.
std::string firstLine(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    if (pipe != nullptr) pclose(pipe);
    return out;
}

long fileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

void sizes(const Options& options, const Scratch& scratch) {
    // Stripping writes to a copy in the scratch directory, so the built program stays as it is.
    const std::string stripped = scratch.root + "/portalix.stripped";
    const std::string strip = "strip --strip-all -o '" + stripped + "' '" + options.tool("portalix") + "'";
    if (std::system(strip.c_str()) != 0) return;
    std::printf("   portalix binary: %ld bytes as built, %ld stripped\n", fileSize(options.tool("portalix")),
                fileSize(stripped));
    std::istringstream size(firstLine("size '" + stripped + "'"));
    std::string header[4], value[4], rest;
    for (std::string& h : header) size >> h;
    // size prints a line of headings and then one of values. Four headings have been read; this
    // drops the rest of their line, so that the next word is the first value.
    std::getline(size, rest);
    for (std::string& v : value) size >> v;
    std::printf("   size(1): %s %s, %s %s, %s %s, %s %s\n", header[0].c_str(), value[0].c_str(), header[1].c_str(),
                value[1].c_str(), header[2].c_str(), value[2].c_str(), header[3].c_str(), value[3].c_str());
    // A line with "Shared library: [libc.so.6]" is cut down to " libc.so.6", and removing the
    // newlines puts all the names on one output line.
    std::printf("   dynamic libraries it names:%s\n",
                firstLine("readelf -d '" + stripped +
                          "' | sed -n 's/.*Shared library: \\[\\(.*\\)\\]/ \\1/p' | tr -d '\\n'")
                    .c_str());
}

int run(const Options& options) {
    std::printf("\n== 5. Peak memory (ru_maxrss of the child, through rss_run) and program size\n");
    const Scratch scratch;
    long own_peak = 0;
    std::map<std::string, long> at_menu;
    const auto watch = [&](Session& session) {
        for (const pid_t child : childrenOf(session.program.pid())) {
            // A child that has already gone has no VmHWM field; the lookup then gives 0 and the
            // peak stays as it was.
            own_peak = std::max(own_peak, statusFields(child)["VmHWM"]);
        }
    };
    const std::string portalix = options.tool("portalix");
    std::vector<std::pair<std::string, long>> figures;
    figures.emplace_back("portalix, typical run (with the command it ran)",
                         peakKib(options, scratch, {portalix},
                                 [&](Session& s) { typicalRun(s, [&] { watch(s); }); }));
    // The menu's figures are read before "6" is sent, while the program is still there to have a
    // status file.
    figures.emplace_back("portalix, a run ended with Exit (no command)",
                         peakKib(options, scratch, {portalix}, [&](Session& s) {
                             toMainMenu(s);
                             watch(s);
                             for (const pid_t child : childrenOf(s.program.pid())) at_menu = statusFields(child);
                             s.send("6");
                         }));
    // watch fills own_peak during the runs above, so the row can only be added after them.
    figures.emplace_back("portalix's own high-water mark, typical run (VmHWM)", own_peak);
    // mark is captured by value because the returned function is called after firstScreen has
    // returned. The screen is tested once more after the quiet, so what counts is the settled
    // screen; then the program is killed, not ended by a key.
    const auto firstScreen = [](std::string_view mark) {
        return [mark](Session& s) {
            s.readUntil([&] { return s.screen.contains(mark); });
            s.readUntilQuiet(300);
            if (!s.screen.contains(mark)) cannotMeasure("no first screen:\n" + s.screen.dump());
            killChildren(s);
        };
    };
    figures.emplace_back("one-write floor",
                         peakKib(options, scratch, {options.tool("one_frame")}, firstScreen(welcomeMark)));
    // Without dialog installed its row is left out. It comes last, so the positions of the other
    // rows do not change.
    if (access("/usr/bin/dialog", X_OK) == 0) {
        figures.emplace_back("dialog --msgbox",
                             peakKib(options, scratch, {"/usr/bin/dialog", "--msgbox", "Press a key", "25", "80"},
                                     firstScreen("OK")));
    }
    for (const auto& [name, kib] : figures) {
        std::printf("   %-54s %7ld KiB %6.2f MiB\n", name.c_str(), kib, static_cast<double>(kib) / 1024);
    }
    // A field that was never read shows as 0, since looking up a missing name in the map creates
    // it with that value.
    std::printf(
        "   at the main menu: %ld KiB of portalix's resident pages its own (RssAnon), %ld KiB mapped files"
        " (RssFile)\n",
        at_menu["RssAnon"], at_menu["RssFile"]);
    // Picks its rows by position: 1 is the Exit run and 3 the one-write floor. A row added before
    // them would shift both.
    std::printf("   portalix (Exit run) / one-write floor: %.2fx\n",
                ratioOf(static_cast<double>(figures[1].second), static_cast<double>(figures[3].second)));
    sizes(options, scratch);
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) { return bench::run(bench::parseOptions(argc, argv)); }
