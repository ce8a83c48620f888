// The program's own command line as getopt_long reads one: both forms of
// a value, abbreviations, the later of two values, "--", and where --help
// and --version answer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/posix/system/program_arguments_posix.h"

namespace {

// Feeds whole command lines to readProgramArguments and checks the action, the two chosen values
// and the refusal text that come back. Line turns a list of words into the count and pointer array
// that main would receive. Three tests walk a table of cases and build a fresh Line for each one,
// printing the words of a case that fails. The last test builds two Lines by hand, because it
// changes the environment around the reading.
struct Line {
    std::vector<std::string> words;
    // Points into the strings of words, so it holds good only while this Line lives and words is
    // left alone. A copied Line would still point into the strings of the first one.
    std::vector<char*> argv;

    explicit Line(std::vector<std::string> arguments) : words(std::move(arguments)) {
        // The program name has to go in before the pointers are taken: inserting moves the
        // strings, and pointers taken earlier would be left dangling.
        words.insert(words.begin(), "portalix");
        for (std::string& word : words) argv.push_back(word.data());
        // Ends the array as main's argv ends. The count passed by read() comes from words and so
        // leaves this entry out: one argument gives a count of 2 and three pointers.
        argv.push_back(nullptr);
    }
    ProgramArguments read() { return readProgramArguments(static_cast<int>(words.size()), argv.data()); }
};

// A std::string must not be built from a null pointer, so an option that was not given gets a text
// of its own. The strings are then compared by content, not by address.
std::string shown(const char* value) { return value != nullptr ? value : "(none)"; }

constexpr ArgumentsAction run = ArgumentsAction::runLauncher;
constexpr ArgumentsAction help = ArgumentsAction::showHelp;
constexpr ArgumentsAction version = ArgumentsAction::showVersion;

TEST(ProgramArguments, ChoicesInEitherFormTheLaterWinning) {
    struct Case {
        std::vector<std::string> arguments;
        const char* engine;
        const char* iwad;
    };
    // "--eng" and "--i" are enough because each begins only one of the option names. "--iwad=x=y"
    // is split at its first equals sign, which leaves "x=y" as the value.
    const Case cases[] = {
        {{}, nullptr, nullptr},
        {{"--engine", "woof"}, "woof", nullptr},
        {{"--engine=woof"}, "woof", nullptr},
        {{"--iwad", "doom2.wad", "--engine=/usr/games/woof"}, "/usr/games/woof", "doom2.wad"},
        {{"--eng=woof", "--i", "doom2.wad"}, "woof", "doom2.wad"},
        {{"--engine", "woof", "--engine=crispy-doom"}, "crispy-doom", nullptr},
        {{"--iwad=a.wad", "--iwad", "b.wad"}, nullptr, "b.wad"},
        // A value is taken as it stands, even one that looks like an option.
        {{"--engine", "--help"}, "--help", nullptr},
        {{"--iwad=x=y", "--engine", "-"}, "-", "x=y"},
        {{"--engine", "woof", "--"}, "woof", nullptr},
    };
    for (const Case& c : cases) {
        Line line(c.arguments);
        const ProgramArguments read = line.read();
        const std::string what = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(read.action, run) << what << ": " << read.refusal;
        EXPECT_EQ(shown(read.engine), shown(c.engine)) << what;
        EXPECT_EQ(shown(read.iwad), shown(c.iwad)) << what;
    }
}

TEST(ProgramArguments, HelpAndVersionAnswerWhereverTheyStand) {
    struct Case {
        std::vector<std::string> arguments;
        ArgumentsAction action;
    };
    // In the case with "--iwad" last, the missing value would be a refusal, but "--version" stands
    // before it and has already answered.
    const Case cases[] = {
        {{"--help"}, help},
        {{"--version"}, version},
        {{"--h"}, help},
        {{"--vers"}, version},
        {{"--iwad", "doom2.wad", "--help"}, help},
        {{"--engine=woof", "--version", "--iwad"}, version},
        {{"--help", "--version"}, help},
        {{"--version", "--help"}, version},
        // The first of them answers; nothing after it is looked at.
        {{"--help", "--bogus", "extra"}, help},
        // Words that are not options are refused only once every option is read.
        {{"extra", "--help"}, help},
        {{"--version", "--", "extra"}, version},
    };
    for (const Case& c : cases) {
        Line line(c.arguments);
        const ProgramArguments read = line.read();
        EXPECT_EQ(read.action, c.action) << ::testing::PrintToString(c.arguments) << ": " << read.refusal;
    }
}

TEST(ProgramArguments, RefusalsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* refusal;
    };
    // Options are judged from left to right, so "--bogus=1" is refused although "--help" follows
    // it. An empty value counts as a missing one in both forms, and "-xh" is refused for its first
    // letter alone. Of several stray words the first is named.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--HELP"}, "unknown option '--HELP'"},
        {{"--bogus=1", "--help"}, "unknown option '--bogus=1'"},
        {{"-h"}, "unknown option '-h'"},
        {{"-xh"}, "unknown option '-x'"},
        {{"--engine"}, "--engine needs a value"},
        {{"--iwad", "doom2.wad", "--iwad"}, "--iwad needs a value"},
        {{"--engine="}, "--engine needs a value"},
        {{"--iwad", ""}, "--iwad needs a value"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{""}, "unexpected argument ''"},
        {{"-"}, "unexpected argument '-'"},
        {{"--engine", "woof", "doom2.wad", "more"}, "unexpected argument 'doom2.wad'"},
        // "--" ends the options: what follows is never one.
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"--iwad=doom2.wad", "--", "--engine", "woof"}, "unexpected argument '--engine'"},
        {{"--", "--"}, "unexpected argument '--'"},
    };
    for (const Case& c : cases) {
        Line line(c.arguments);
        const ProgramArguments read = line.read();
        const std::string what = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(read.action, ArgumentsAction::refuse) << what;
        EXPECT_EQ(read.refusal, c.refusal) << what;
    }
}

// getopt_long reads the environment's POSIXLY_CORRECT, which would make it
// stop at the first word that is not an option.
TEST(ProgramArguments, PosixlyCorrectChangesNothing) {
    // Both lines are read while the variable is set. If reading stopped at "extra", the first line
    // would be refused and its "--help" never seen.
    setenv("POSIXLY_CORRECT", "1", 1);
    Line late({"extra", "--help"});
    Line choices({"--engine", "woof", "extra", "--iwad", "doom2.wad"});
    const ArgumentsAction lateAction = late.read().action;
    const ProgramArguments chosen = choices.read();
    // Removed before the checks, so the setting does not reach tests that run later in the same
    // process.
    unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(lateAction, help);
    EXPECT_EQ(chosen.refusal, "unexpected argument 'extra'");
    EXPECT_EQ(late.words[1], "extra"); // nothing moved about
}

} // namespace
