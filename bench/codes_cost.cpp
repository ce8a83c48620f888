// How long the terminal back end takes to work out its escape sequences
// for one terminal type: part of every start, before the first frame.
// (Those with numbers in them, cursor addresses and colours, are filled
// in as frames use them, so this is terminfo's entry read and the fixed
// codes taken from it.)
//
//   codes_cost [TERMINAL_TYPE]   (default xterm-256color)
//
// Prints two numbers in microseconds: the first call, which is what a
// start pays (nothing is warm yet), and the best of the calls after it.
#include <time.h>

#include <cstdio>

#include "platform/posix/terminal/terminal_codes_posix.h"

namespace {

double nowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

} // namespace

int main(int argc, char** argv) {
    const char* type = argc > 1 ? argv[1] : "xterm-256color";
    constexpr int rounds = 20;
    double first_us = 0;
    double best_us = 1e12;
    size_t bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        const double start_us = nowUs();
        const TerminalCodes codes = terminalCodes(type);
        const double took_us = nowUs() - start_us;
        if (i == 0) first_us = took_us;
        else if (took_us < best_us) best_us = took_us;
        bytes = codes.cursorTo[24][79].size();
    }
    std::printf("%.0f %.0f\n", first_us, best_us);
    return bytes == 0 ? 1 : 0;
}
