// The shipped interpreter's own rules: wildcards, the 8.3 columns, the
// words of a command line, finding a program without regard to case, and
// the DIR listing with its pages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/command/dir_listing.h"
#include "tools/command/dos_names.h"
#include "tools/command/program_lookup.h"

using namespace interpreter;

namespace {

// Calls the interpreter's building blocks directly, one at a time: matching and listing names,
// splitting a command line, looking up a program, and building and paging a DIR listing. Table
// tests set each input beside its expected result. The lookup tests work on real files in a
// temporary tree, and their fixture changes the current directory of the whole process. The
// listing tests pass file records and times as plain values, and the paging tests write to a
// recording output, so neither depends on a disk, a clock or a terminal.
TEST(WildcardTest, MatchesLikeThePc) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.WAD", "doom2.wad", true},
        {"*.WAD", "MyMap.Wad", true},
        {"*.WAD", "doom2.wad.bak", false},
        {"*.WAD", "wad", false},
        {"*.WAD", ".wad", true},
        {"MAP??.WAD", "map01.wad", true},
        {"MAP??.WAD", "map1.wad", false},
        {"*", "anything.txt", true},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"D*2.*", "doom2", true},
        {"*A*B*", "xxAyyBzz", true},
        {"*A*B*", "xxByyAzz", false},
        {"", "", true},
        {"", "x", false},
        {"?", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

// The part before the last dot is padded to 8 columns, then come a blank and the extension padded
// to 3. Longer parts are shown whole and push the columns out: "freedoom2.wad" takes 13
// characters, not 12. The names "." and ".." count as names without an extension.
TEST(ShortNameTest, SplitsAtTheLastDotAndPadsTheColumns) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"doom2.wad", "DOOM2    WAD"},   {"README", "README      "},       {".", ".           "},
        {"..", "..          "},          {"my.map.wad", "MY.MAP   WAD"},   {"freedoom2.wad", "FREEDOOM2 WAD"},
        {"notes.text", "NOTES    TEXT"}, {"12345678.123", "12345678 123"},
    };
    for (const Case& c : cases) EXPECT_EQ(listingName(c.name), c.shown) << c.name;
}

TEST(SplitArgumentsTest, SplitsAtBlanksWithoutQuotingOrExpanding) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(splitArguments("DOOM2 -devparm -WARP 01"), (Words{"DOOM2", "-devparm", "-WARP", "01"}));
    // Runs of blanks and tabs count as one separator, and those at either end make no empty words.
    EXPECT_EQ(splitArguments("  DIR   /P\t*.WAD  "), (Words{"DIR", "/P", "*.WAD"}));
    // Quotes are ordinary characters, so "a b" in quotes still becomes two words, each keeping its
    // quote. The dollar sign and the semicolon stay as typed, since no shell sees the line.
    EXPECT_EQ(splitArguments("DOOM2 \"a b\" $HOME;rm -FILE MY WAD.WAD"),
              (Words{"DOOM2", "\"a", "b\"", "$HOME;rm", "-FILE", "MY", "WAD.WAD"}));
    // The word stays as it is; the file it names is not read for more arguments.
    EXPECT_EQ(splitArguments("DOOM2 @PARAMS.TXT"), (Words{"DOOM2", "@PARAMS.TXT"}));
    EXPECT_TRUE(splitArguments("   ").empty());
}

// Gives each test an empty tree with a current folder and two folders for the path. The current
// directory belongs to the process, so these tests cannot run on parallel threads of one process.
class ProgramLookupTest : public ::testing::Test {
protected:
    ProgramLookupTest() {
        // mkdtemp writes the name it picked over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/portalix-lookup-XXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/here");
        std::filesystem::create_directories(root_ + "/bin1");
        std::filesystem::create_directories(root_ + "/bin2");
        char previous[4096];
        previous_ = getcwd(previous, sizeof previous);
        EXPECT_EQ(chdir((root_ + "/here").c_str()), 0);
    }
    ~ProgramLookupTest() override {
        // Go back before the tree is deleted, or the process would be left in a folder that no
        // longer exists and the next test's getcwd would fail.
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        std::filesystem::remove_all(root_);
    }
    void file(const std::string& path, mode_t mode) {
        std::ofstream(root_ + "/" + path) << "#!/bin/sh\n";
        // The mode is set separately because the umask decides the permissions of a newly created
        // file. The temporary stream has already closed the file by then.
        chmod((root_ + "/" + path).c_str(), mode);
    }
    // The "here" folder is left out on purpose, so a program found there can only come from the
    // rule about the current directory.
    std::string path() const { return root_ + "/bin1:" + root_ + "/bin2"; }

    std::string root_;
    std::string previous_;
};

TEST_F(ProgramLookupTest, FindsTheNameInAnyLetterCaseAlongThePath) {
    file("bin2/doom2", 0755);
    EXPECT_EQ(findProgram("DOOM2", path().c_str()), root_ + "/bin2/doom2");
    EXPECT_EQ(findProgram("Doom2", path().c_str()), root_ + "/bin2/doom2");
    // The whole name has to match: "DOOM" does not find "doom2".
    EXPECT_EQ(findProgram("DOOM", path().c_str()), std::nullopt);
    // Without a path only the current directory is left to search, and it is empty here.
    EXPECT_EQ(findProgram("DOOM2", nullptr), std::nullopt);
}

TEST_F(ProgramLookupTest, TheCurrentDirectoryComesFirstThenThePathInOrder) {
    file("bin1/DOOM2", 0755);
    file("bin2/DOOM2", 0755);
    EXPECT_EQ(findProgram("doom2", path().c_str()), root_ + "/bin1/DOOM2");
    // Created only after the first lookup, so the same call shows the path order first and the
    // current directory's precedence next. The result carries the spelling on disk, not the one
    // asked for.
    file("here/Doom2", 0755);
    EXPECT_EQ(findProgram("doom2", path().c_str()), "./Doom2");
}

TEST_F(ProgramLookupTest, TheInterpretersOwnFolderComesLast) {
    std::filesystem::create_directories(root_ + "/own");
    file("own/DOOM2", 0755);
    EXPECT_EQ(findProgram("doom2", path().c_str(), root_ + "/own"), root_ + "/own/DOOM2");
    EXPECT_EQ(findProgram("doom2", nullptr, root_ + "/own"), root_ + "/own/DOOM2");
    // The copy in the interpreter's own folder is still there, so this shows that a match on the
    // path beats it.
    file("bin2/doom2", 0755);
    EXPECT_EQ(findProgram("doom2", path().c_str(), root_ + "/own"), root_ + "/bin2/doom2");
}

// In bin1 one match lacks the execute bit and the other is a directory, whose mode normally does
// have execute bits, so a test of permissions alone would accept it. The search must pass over
// both and go on to bin2. The spellings can only exist side by side on a case-sensitive file
// system.
TEST_F(ProgramLookupTest, OnlyExecutableRegularFilesCount) {
    file("bin1/doom2", 0644);
    std::filesystem::create_directories(root_ + "/bin1/DOOM2");
    file("bin2/DooM2", 0755);
    EXPECT_EQ(findProgram("DOOM2", path().c_str()), root_ + "/bin2/DooM2");
}

TEST_F(ProgramLookupTest, TheExactSpellingWinsInOneFolder) {
    file("bin1/doom2", 0755);
    file("bin1/DOOM2", 0755);
    file("bin1/Doom2", 0755);
    EXPECT_EQ(findProgram("Doom2", path().c_str()), root_ + "/bin1/Doom2");
    // No file is spelled this way, so one of three equal matches has to be chosen. The expected
    // one is first in byte order, and the result must not vary with the order in which the folder
    // is read.
    EXPECT_EQ(findProgram("dOOM2", path().c_str()), root_ + "/bin1/DOOM2");
}

// Such a word is neither looked up along the path nor matched without regard to case, so it works
// with a null path, and "GAME" does not find "game".
TEST_F(ProgramLookupTest, AWordWithASlashIsAPathOfItsOwn) {
    file("bin1/game", 0755);
    EXPECT_EQ(findProgram(root_ + "/bin1/game", nullptr), root_ + "/bin1/game");
    EXPECT_EQ(findProgram(root_ + "/bin1/GAME", nullptr), std::nullopt);
}

// struct tm counts years from 1900 and months from 0, so October 1995 is stored as 95 and 9. The
// other fields stay zero.
std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    return time;
}

// The size, or <DIR>, is right-aligned in the 10 columns after the name. Hours run from 12 to 11:
// 0:05 shows as 12:05a and 12:00 as 12:00p. An hour of one digit gets a leading blank, and the
// year keeps two digits, so 2000 shows as 00.
TEST(DirListingTest, EntryLinesInThePcLayout) {
    EXPECT_EQ(entryLine({"doom2.wad", false, 14604584, at(1995, 10, 10, 0, 5)}),
              "DOOM2    WAD  14604584 10-10-95 12:05a");
    EXPECT_EQ(entryLine({"maps", true, 4096, at(2024, 3, 7, 12, 0)}), "MAPS             <DIR> 03-07-24 12:00p");
    EXPECT_EQ(entryLine({"x.wad", false, 0, at(2001, 12, 31, 23, 59)}), "X        WAD         0 12-31-01 11:59p");
    EXPECT_EQ(entryLine({"a.b", false, 7, at(2000, 1, 2, 9, 3)}), "A        B           7 01-02-00  9:03a");
}

TEST(DirListingTest, DriveTitleOfTheHostFolder) {
    EXPECT_EQ(driveTitle("/work/main"), "C:\\WORK\\MAIN");
    EXPECT_EQ(driveTitle("/"), "C:\\");
}

TEST(DirListingTest, ListsTheMatchingFilesSortedWithTheirTotals) {
    const std::tm when = at(2024, 1, 2, 13, 4);
    const std::vector<ListedFile> files = {
        {"zeta.wad", false, 300, when}, {".hidden.wad", false, 1, when}, {"..", true, 0, when},
        {"Alpha.WAD", false, 20, when}, {"readme.txt", false, 5, when},  {".", true, 0, when},
    };
    // The hidden file matches the pattern but is left out, and its one byte is missing from the
    // total: 20 + 300 = 320.
    EXPECT_EQ(listingLines("/games", files, "*.WAD", 123456789), (std::vector<std::string>{
                                                                     "",
                                                                     " Volume in drive C has no label",
                                                                     " Directory of C:\\GAMES",
                                                                     "",
                                                                     "ALPHA    WAD        20 01-02-24  1:04p",
                                                                     "ZETA     WAD       300 01-02-24  1:04p",
                                                                     "       2 file(s)       320 bytes",
                                                                     "            123456789 bytes free",
                                                                 }));
    const auto everything = listingLines("/games", files, "", 0);
    // An empty pattern lists everything that isn't hidden: four heading lines, five entries and
    // two lines of totals make 11. The two directories count among the 5 files but add no bytes.
    ASSERT_EQ(everything.size(), 11u);
    EXPECT_EQ(everything[4].substr(0, 12), ".           ");
    EXPECT_EQ(everything[5].substr(0, 12), "..          ");
    EXPECT_EQ(everything[9], "       5 file(s)       325 bytes");
}

TEST(DirListingTest, ControlCharactersInTextBecomeStandIns) {
    // Only the control character itself is replaced, so the rest of an escape sequence shows as
    // plain text. The two-byte UTF-8 form of a control from 0x80 to 0x9F becomes a single question
    // mark, while 0xA0, just past that range, is kept. The literal is split because the 2 would
    // otherwise be read as part of the hex escape.
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b[2Jx.wad", "?[2Jx.wad"},
        {"a\tb\rc\x7f", "a?b?c?"},
        {"\xc2\x9b"
         "2J",
         "?2J"},
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(visibleText(text), shown) << text;
}

TEST(DirListingTest, NoMatchSaysFileNotFound) {
    const auto lines = listingLines("/games", {{"readme.txt", false, 5, {}}}, "*.WAD", 99);
    // The four heading lines stay, and the message takes the place of both the entries and the
    // totals.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "File not found");
}

TEST(DirListingTest, RequestsFromTheWordsAfterDir) {
    struct Case {
        std::vector<std::string> words;
        bool paged;
        const char* pattern;
        const char* error;
    };
    // An empty error means the request is good. The switch may come before or after the pattern,
    // in either case. With two patterns the first is kept and the second is named in the error.
    const Case cases[] = {
        {{}, false, "", ""},
        {{"/P", "*.WAD"}, true, "*.WAD", ""},
        {{"*.wad", "/p"}, true, "*.wad", ""},
        {{"/W"}, false, "", "Invalid switch - /W"},
        {{"a", "b"}, false, "a", "Too many parameters - b"},
    };
    for (const Case& c : cases) {
        const DirRequest request = parseDirArguments(c.words);
        EXPECT_EQ(request.paged, c.paged);
        EXPECT_EQ(request.pattern, c.pattern);
        EXPECT_EQ(request.error, c.error);
    }
}

// Records the lines and the pauses between them; a pause may break off.
class ScriptedOutput final : public ListingOutput {
public:
    void writeLine(const std::string& line) override { shown.push_back(line); }
    bool pause() override {
        shown.push_back("<pause>");
        // The pause is counted before the comparison, so breakAtPause = 1 already breaks off at
        // the first one. The default of 1000 is far beyond what these listings reach.
        return ++pauses < breakAtPause;
    }
    std::vector<std::string> shown;
    int pauses = 0;
    int breakAtPause = 1000;
};

std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(std::to_string(i));
    return lines;
}

TEST(DirPagesTest, PausesAfterEachFullPageWhenMoreFollows) {
    struct Case {
        int lines;
        bool paged;
        int pauses;
    };
    // A page holds 23 lines, and the pause waits until a further line is due: 23 lines give no
    // pause, 24 give one, 46 still one and 47 two.
    for (const Case& c :
         {Case{23, true, 0}, Case{24, true, 1}, Case{46, true, 1}, Case{47, true, 2}, Case{60, false, 0}}) {
        ScriptedOutput output;
        EXPECT_TRUE(showListing(numberedLines(c.lines), c.paged, output));
        EXPECT_EQ(output.pauses, c.pauses) << c.lines;
        EXPECT_EQ(output.shown.size(), static_cast<size_t>(c.lines + c.pauses));
    }
    ScriptedOutput output;
    showListing(numberedLines(50), true, output);
    EXPECT_EQ(output.shown[22], "23");
    EXPECT_EQ(output.shown[23], "<pause>");
    EXPECT_EQ(output.shown[24], "24");
    EXPECT_EQ(output.shown[47], "<pause>");
}

TEST(DirPagesTest, BreakingOffAtAPauseEndsTheListing) {
    ScriptedOutput output;
    output.breakAtPause = 1;
    EXPECT_FALSE(showListing(numberedLines(50), true, output));
    // The 23 lines of the first page and the pause itself; nothing is written after the break.
    EXPECT_EQ(output.shown.size(), 24u);
    EXPECT_EQ(output.shown.back(), "<pause>");
}

} // namespace
