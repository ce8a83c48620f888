#include "platform/posix/system/program_arguments_posix.h"

#include <getopt.h>

#include <cstdio>
#include <utility>

namespace {

const char usageText[] =
    "Usage: portalix [--engine NAME] [--iwad FILE]\n"
    "       portalix --help | --version\n"
    "\n"
    "A menu-driven launcher for DOOM II on an 80x25 colour text screen: pick a\n"
    "warp level, PWAD files, game options and a skill, write or load a parameter\n"
    "file, and start the game through the command interpreter. Start it in the\n"
    "folder that holds your WAD files, in a terminal of at least 80 columns and\n"
    "25 rows.\n"
    "\n"
    "  --engine NAME  the DOOM II engine the game starter runs (a program name\n"
    "                 or a path), as PORTALIX_ENGINE chooses it\n"
    "  --iwad FILE    the game data the engine gets (a path, or a file name\n"
    "                 looked for where the engines keep it), as PORTALIX_IWAD\n"
    "  --help         show this help and end\n"
    "  --version      show the version and end\n"
    "\n"
    "A value may also follow its option after \"=\" (--engine=NAME).\n"
    "See the manual page (man portalix) for the menus, the keys and the\n"
    "environment.\n";

// getopt_long's answers for our options; 1 is its answer for a word that
// is not an option, ':' for an option without its value, '?' for the rest.
enum Code : int { engineCode = 256, iwadCode, helpCode, versionCode };

const option options[] = {
    {"engine", required_argument, nullptr, engineCode},
    {"iwad", required_argument, nullptr, iwadCode},
    {"help", no_argument, nullptr, helpCode},
    {"version", no_argument, nullptr, versionCode},
    {nullptr, 0, nullptr, 0},
};

std::string nameOf(int code) {
    for (const option& known : options) {
        if (known.name != nullptr && known.val == code) return std::string("--") + known.name;
    }
    return "";
}

ProgramArguments refused(std::string refusal) {
    ProgramArguments refusedLine;
    refusedLine.action = ArgumentsAction::refuse;
    refusedLine.refusal = std::move(refusal);
    return refusedLine;
}

// getopt_long's "?": an option it does not know (optopt 0 for a long one,
// the letter for a short one), or one of ours given a value it does not take.
ProgramArguments refusedOption(char* const* argv) {
    if (optopt >= engineCode) return refused(nameOf(optopt) + " takes no value");
    if (optopt != 0) return refused(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
    return refused(std::string("unknown option '") + argv[optind - 1] + "'");
}

// An empty value chooses nothing, so it is refused as no value.
bool takeValue(const char*& value) {
    if (optarg == nullptr || optarg[0] == '\0') return false;
    value = optarg;
    return true;
}

} // namespace

ProgramArguments readProgramArguments(int argc, char* const* argv) {
    ProgramArguments line;
    const char* firstWord = nullptr;
    // "-": words that are not options come back in their place, so that
    // nothing is moved about and POSIXLY_CORRECT changes nothing; ":": the
    // messages are ours. optind 0 starts a fresh scan.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, "-:", options, nullptr);
        if (code == -1) break;
        switch (code) {
        case 1:
            if (firstWord == nullptr) firstWord = optarg;
            break;
        case engineCode:
            if (!takeValue(line.engine)) return refused("--engine needs a value");
            break;
        case iwadCode:
            if (!takeValue(line.iwad)) return refused("--iwad needs a value");
            break;
        case helpCode: line.action = ArgumentsAction::showHelp; return line;
        case versionCode: line.action = ArgumentsAction::showVersion; return line;
        case ':': return refused(nameOf(optopt) + " needs a value");
        default: return refusedOption(argv);
        }
    }
    if (firstWord == nullptr && optind < argc) firstWord = argv[optind];
    if (firstWord != nullptr) return refused(std::string("unexpected argument '") + firstWord + "'");
    return line;
}

namespace {

// An answer that cannot be written is not an answer: a full disk or a
// closed pipe ends with status 1.
ArgumentsAnswer answer(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (written) return ArgumentsAnswer{false, 0};
    std::fputs("portalix: cannot write to standard output\n", stderr);
    return ArgumentsAnswer{false, 1};
}

ArgumentsAnswer refuse(const std::string& refusal) {
    std::fprintf(stderr, "portalix: %s (portalix --help shows the usage)\n", refusal.c_str());
    return ArgumentsAnswer{false, 2};
}

} // namespace

ArgumentsAnswer answerArguments(int argc, char* const* argv, const char* version) {
    const ProgramArguments line = readProgramArguments(argc, argv);
    switch (line.action) {
    case ArgumentsAction::showHelp: return answer(usageText);
    case ArgumentsAction::showVersion: return answer(std::string("Portalix ") + version + "\n");
    case ArgumentsAction::refuse: return refuse(line.refusal);
    case ArgumentsAction::runLauncher: break;
    }
    return ArgumentsAnswer{true, 0, line.engine, line.iwad};
}
