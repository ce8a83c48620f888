/*
 * Decides from argv whether the launcher starts or the process ends with an exit code. The first
 * argument picks the path: --help or --version prints its text, anything else is parsed as pairs
 * of option and value. Status 0 means the text was written, 1 that it could not be, 2 that the
 * line was refused. Chosen values are pointers into argv, not copies, so argv must outlive the
 * answer.
 */
#include "platform/posix/system/program_arguments_posix.h"

#include <cstdio>
#include <cstring>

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
    "See portalix(1) for the menus, the keys and the environment.\n";

const char versionText[] = "Portalix 1.0\n";

// An answer that cannot be written is not an answer: a full disk or a
// closed pipe ends with status 1.
ArgumentsAnswer answer(const char* text) {
    // fputs may only fill the stream's buffer, so a full disk can first show up at fflush; both
    // have to succeed for status 0.
    const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
    if (written) return ArgumentsAnswer{false, 0};
    std::fputs("portalix: cannot write to standard output\n", stderr);
    return ArgumentsAnswer{false, 1};
}

ArgumentsAnswer refuse(const char* argument) {
    std::fprintf(stderr, "portalix: unknown argument '%s' (portalix --help shows the usage)\n", argument);
    return ArgumentsAnswer{false, 2};
}

ArgumentsAnswer lacksValue(const char* option) {
    std::fprintf(stderr, "portalix: %s needs a value (portalix --help shows the usage)\n", option);
    return ArgumentsAnswer{false, 2};
}

// The launcher's choices, each at most once and with a value that is not
// empty; anything else refuses the whole line.
ArgumentsAnswer launcherChoices(int argc, const char* const* argv) {
    ArgumentsAnswer choices;
    for (int i = 1; i < argc; i += 2) {
        const bool engine = std::strcmp(argv[i], "--engine") == 0;
        // Any word but --engine picks the iwad slot here; the next line refuses unknown words
        // before the slot is written. In --engine a --engine b the second round finds engine set
        // and refuses.
        const char*& value = engine ? choices.engine : choices.iwad;
        if ((!engine && std::strcmp(argv[i], "--iwad") != 0) || value != nullptr) return refuse(argv[i]);
        // The bound is tested before argv[i + 1] is read. The next word is taken whatever it looks
        // like, so --engine --iwad sets engine to --iwad.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return lacksValue(argv[i]);
        value = argv[i + 1];
    }
    return choices;
}

} // namespace

ArgumentsAnswer answerArguments(int argc, const char* const* argv) {
    if (argc <= 1) return ArgumentsAnswer{};
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0) return launcherChoices(argc, argv);
    if (argc > 2) return refuse(argv[2]);
    return answer(help ? usageText : versionText);
}
