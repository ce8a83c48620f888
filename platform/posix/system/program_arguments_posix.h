// The command line of the program on a POSIX host. Without arguments the
// launcher runs; --help and --version answer on standard output and end;
// anything else is refused with one line on standard error. None of this
// needs a terminal.
#pragma once

struct ArgumentsAnswer {
    bool runLauncher = true;
    int exitCode = 0;
};

ArgumentsAnswer answerArguments(int argc, const char* const* argv);
