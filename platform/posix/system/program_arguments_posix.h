// The command line of the program on a POSIX host, read as getopt_long
// reads one: --engine NAME and --iwad FILE (or --engine=NAME, or any
// unambiguous abbreviation) choose what the game starter uses and the
// launcher runs; --help and --version answer on standard output and end;
// anything else is refused with one line on standard error and status 2.
// None of this needs a terminal.
#pragma once
#include <string>

enum class ArgumentsAction { runLauncher, showHelp, showVersion, refuse };

// What a command line asks for. Options count in their order: the later
// of two values for one option wins, and the first --help or --version
// answers whatever follows it. A word that is not an option is refused,
// unless --help or --version comes before or after it; "--" ends the
// options, so every word after it is such a word.
struct ProgramArguments {
    ArgumentsAction action = ArgumentsAction::runLauncher;
    // What the game starter is to use, as PORTALIX_ENGINE and PORTALIX_IWAD
    // would name it; null where the line chose nothing. They point into
    // the arguments.
    const char* engine = nullptr;
    const char* iwad = nullptr;
    // For refuse: what is wrong, e.g. "unknown option '--bogus'".
    std::string refusal;
};

ProgramArguments readProgramArguments(int argc, char* const* argv);

struct ArgumentsAnswer {
    bool runLauncher = true;
    int exitCode = 0;
    const char* engine = nullptr;
    const char* iwad = nullptr;
};

// Reads the line and gives its answer, if it has one, on standard output
// (help, the version) or standard error (a refusal).
ArgumentsAnswer answerArguments(int argc, char* const* argv, const char* version);
