// The command line of the program on a POSIX host. Without arguments, or
// with --engine NAME and --iwad FILE, the launcher runs; --help and
// --version answer on standard output and end; anything else is refused
// with one line on standard error. None of this needs a terminal.
#pragma once

struct ArgumentsAnswer {
    bool runLauncher = true;
    int exitCode = 0;
    // What the game starter is to use, as PORTALIX_ENGINE and PORTALIX_IWAD
    // would name it; null where the line chose nothing.
    const char* engine = nullptr;
    const char* iwad = nullptr;
};

ArgumentsAnswer answerArguments(int argc, const char* const* argv);
