// The game starter's rules: parameter files split as the engines split
// them, the game's files found as the PC finds them on a host whose names
// have any length and case, and the start itself (the engine and data
// chosen, what each engine gets, a failed end said in one line).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/starter/engines.h"
#include "tools/starter/game_files.h"
#include "tools/starter/game_start.h"
#include "tools/starter/host_folders.h"
#include "tools/starter/response_file.h"

using namespace starter;
using Words = std::vector<std::string>;

namespace {

// Blanks, tabs and line ends separate the arguments, and empty lines give none. Ctrl-Z ends the
// file even in the middle of a line, so "-fast" right before it still counts while "-nomonsters"
// after it does not. Quotes are removed and the letter case is kept.
TEST(ResponseFileTest, SplitsEveryLineAtBlanksWithQuotesAndEndsAtCtrlZ) {
    const struct {
        std::string contents;
        Words arguments;
    } cases[] = {
        {"-devparm -nomonsters\r\n", {"-devparm", "-nomonsters"}},
        {"-devparm -FILE MYMOD.WAD\r\n\r\n -devparm\t-fast\r\n",
         {"-devparm", "-FILE", "MYMOD.WAD", "-devparm", "-fast"}},
        {"-file \"My Mod.wad\" b.wad", {"-file", "My Mod.wad", "b.wad"}},
        {"-file \"my mod.wad\r\n-fast", {"-file", "my mod.wad", "-fast"}}, // a quote ends with its line
        {"-fast\r\n\x1A-nomonsters\r\n", {"-fast"}},
        {"-fast\x1A", {"-fast"}},
        {"\r\n\r\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitResponseFile(c.contents), c.arguments) << c.contents;
}

// Folders as the starter lists them, made from the paths of their files.
class FakeFolders final : public FolderReader {
public:
    // Each path brings in its parent folders as well, so tests list files only.
    explicit FakeFolders(const Words& files) {
        for (const std::string& file : files) add(file);
    }
    // An unknown folder gives an empty list and no error, so "/nosuch" can stand in a search list.
    std::vector<FolderEntry> entries(const std::string& folder) const override {
        const auto found = folders_.find(folder);
        return found == folders_.end() ? std::vector<FolderEntry>{} : found->second;
    }

private:
    // Walks the path part by part and lists each part in the folder before it.
    // "/wads/sub/valiant.wad" puts the folder wads under "/", the folder sub under "/wads" and the
    // file valiant.wad under "/wads/sub".
    void add(const std::string& file) {
        std::string folder = file[0] == '/' ? "/" : ".";
        size_t start = file[0] == '/' ? 1 : 0;
        while (start < file.size()) {
            size_t end = file.find('/', start);
            const bool last = end == std::string::npos;
            if (last) end = file.size();
            const std::string part = file.substr(start, end - start);
            // Paths below the current folder carry no "./", and those below the root get no second
            // slash. These strings are the keys that entries looks up, so they must be spelled as
            // the code under test spells them.
            const std::string path = folder == "." ? part : folder == "/" ? "/" + part : folder + "/" + part;
            // ".." is walked through but not listed as an entry. A part seen before, such as wads
            // from a second file, is not added again. What is followed by more of the path is a
            // folder, the last part a file.
            if (part != ".." && !listed(folder, part)) folders_[folder].push_back(FolderEntry{part, !last});
            folder = path;
            start = end + 1;
        }
    }
    // Compares exactly, so Dup.wad, DUP.WAD and dup.wad stay three entries.
    bool listed(const std::string& folder, const std::string& name) const {
        for (const FolderEntry& entry : entries(folder)) {
            if (entry.name == name) return true;
        }
        return false;
    }
    std::map<std::string, std::vector<FolderEntry>> folders_;
};

// An empty root says that the drive does not exist; on a POSIX host only C: has one.
std::string posixRoot(char drive) { return drive == 'C' ? "/" : ""; }
std::string windowsRoot(char drive) { return std::string(1, drive) + ":/"; }

// Holds names too long for 8.3, mixed case, one name in three spellings, a non-ASCII name in
// UTF-8, and mymod.wad in both the current folder and /wads, so that the search order shows.
const Words hostFiles = {"mymod.wad",
                         "My_Long-Mod.wad",
                         "PARAMETE.RS",
                         "games/doom/LEVELS.WAD",
                         "caf\xC3\xA9.wad",
                         "Dup.wad",
                         "DUP.WAD",
                         "dup.wad",
                         "../pw/MyMod.wad",
                         "/home/me/wads/eviternity.wad",
                         "/wads/sunlust.wad",
                         "/wads/mymod.wad",
                         "/wads/sub/valiant.wad"};

// The result is spelled as on disk, not as asked for. A match of the whole name comes first, then
// the 8.3 form, in which "parameters" keeps eight letters and the remaining "RS" becomes the
// extension. Of several case variants without an exact match, "DUP.WAD" wins over "Dup.wad" since
// upper-case letters have the lower byte values, although "Dup.wad" is listed first. Wildcards and
// an empty name find nothing.
TEST(GameFilesTest, FindsNamesOfAnyLengthAndCaseThenTheir83Form) {
    const FakeFolders folders(hostFiles);
    const HostRoots posix{posixRoot, 'C'};
    const Words here = {"."};
    // The missing folder in the middle must not stop the search before /wads.
    const Words wadFolders = {".", "/nosuch", "/wads"};
    const struct {
        std::string name;
        Words searched;
        std::optional<std::string> found;
    } cases[] = {
        {"MYMOD.WAD", here, "mymod.wad"},
        {"MY_LONG-MOD.WAD", here, "My_Long-Mod.wad"},
        {"my_long-mod.wad", here, "My_Long-Mod.wad"},
        {"parameters", here, "PARAMETE.RS"},    // only its 8.3 form is on disk
        {"PARAMETERS.TXT", here, std::nullopt}, // and this one has none
        {"GAMES\\DOOM\\levels.wad", here, "games/doom/LEVELS.WAD"},
        {"games/Doom/LEVELS.wad", here, "games/doom/LEVELS.WAD"},
        {"..\\pw\\mymod.wad", here, "../pw/MyMod.wad"},
        {"/HOME/ME/WADS/EVITERNITY.WAD", here, "/home/me/wads/eviternity.wad"},
        {"C:\\home\\me\\wads\\Eviternity.wad", here, "/home/me/wads/eviternity.wad"},
        {"CAF\xC3\xA9.WAD", here, "caf\xC3\xA9.wad"},
        {"dup.wad", here, "dup.wad"}, // the spelling as typed first,
        {"DUP.wad", here, "DUP.WAD"}, // else the first in byte order
        {"SUNLUST.WAD", wadFolders, "/wads/sunlust.wad"},
        {"MYMOD.WAD", wadFolders, "mymod.wad"}, // the current folder first
        {"sub\\VALIANT.WAD", wadFolders, "/wads/sub/valiant.wad"},
        {"SUNLUST.WAD", here, std::nullopt},
        {"games", here, std::nullopt},         // a folder is not a file
        {"D:\\mymod.wad", here, std::nullopt}, // no drive but C:
        {"nosuch.wad", wadFolders, std::nullopt},
        {"", here, std::nullopt},
        {"my*.wad", here, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(findGameFile(c.name, c.searched, folders, posix), c.found) << c.name;
}

TEST(GameFilesTest, EveryDriveIsItsOwnRootOnWindows) {
    // Answers only to "D:/" and "D:/Games", so the file is found only if the typed "d:" becomes
    // the root "D:/" and the second lookup uses the folder's spelling on disk.
    struct DriveFolders final : FolderReader {
        std::vector<FolderEntry> entries(const std::string& folder) const override {
            return folder == "D:/"        ? std::vector<FolderEntry>{{"Games", true}}
                   : folder == "D:/Games" ? std::vector<FolderEntry>{{"x.wad", false}}
                                          : std::vector<FolderEntry>{};
        }
    } drives;
    EXPECT_EQ(findGameFile("d:\\games\\X.WAD", {"."}, drives, HostRoots{windowsRoot, 'C'}), "D:/Games/x.wad");
    // Empty parts, between two separators or after the last one, are dropped.
    EXPECT_EQ(splitFolderList("C:\\wads;;D:\\more;", ';'), (Words{"C:\\wads", "D:\\more"}));
}

// The host's own folders, names beyond ASCII included (UTF-8 on every
// host, whatever the Windows code page).
TEST(GameFilesTest, TheHostsFoldersAreListedAsTheyAre) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "px-starter-test";
    // Clears what an earlier run left behind if it ended before its own removal.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Games" / "Doom");
    // Goes through char8_t so that the bytes are taken as UTF-8; a path built from plain char
    // would be read in the code page on Windows.
    const auto u8 = [](const char* name) {
        return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name)));
    };
    for (const auto& file :
         {root / "My_Long-Mod.wad", root / u8("caf\xC3\xA9.wad"), root / "Games" / "Doom" / "LEVELS.WAD"}) {
        // Exactly four bytes, which the size and offset checks below count on.
        std::ofstream(file) << "PWAD";
    }
    // The way back to plain bytes also goes through UTF-8, for the same reason as u8 above.
    const std::u8string rootName = root.u8string();
    const std::string folder(reinterpret_cast<const char*>(rootName.data()), rootName.size());
    const HostFolders host;
    const HostRoots roots{posixRoot, 'C'};
    EXPECT_EQ(findGameFile("MY_LONG-MOD.WAD", {folder}, host, roots), folder + "/My_Long-Mod.wad");
    EXPECT_EQ(findGameFile("CAF\xC3\xA9.WAD", {folder}, host, roots), folder + "/caf\xC3\xA9.wad");
    EXPECT_EQ(findGameFile("games\\DOOM\\levels.wad", {folder}, host, roots), folder + "/Games/Doom/LEVELS.WAD");
    EXPECT_EQ(findGameFile("games", {folder}, host, roots), std::nullopt);
    // The limit is inclusive: four bytes may be read with a limit of 4, while a limit of 3 gives
    // tooLarge.
    EXPECT_EQ(readFileUpTo(folder + "/Games/Doom/LEVELS.WAD", 4).contents, "PWAD");
    EXPECT_EQ(readFileUpTo(folder + "/Games/Doom/LEVELS.WAD", 3).outcome, FileRead::Outcome::tooLarge);
    EXPECT_EQ(readFileUpTo(folder + "/Games", 100).outcome, FileRead::Outcome::notRegular);
    EXPECT_EQ(readFileUpTo(folder + "/nosuch", 100).outcome, FileRead::Outcome::notFound);
    EXPECT_EQ(readFilePart(folder + "/My_Long-Mod.wad", 1, 3), "WAD");
    // Three bytes from offset 2 would need a fifth byte. The answer is nothing at all, not the two
    // that exist.
    EXPECT_EQ(readFilePart(folder + "/My_Long-Mod.wad", 2, 3), std::nullopt);
    // The same name gave nothing four lookups earlier, because a folder counts only when any entry
    // is wanted.
    EXPECT_EQ(findGameFile("games", {folder}, host, roots, Wanted::anyEntry), folder + "/Games");
    std::filesystem::remove_all(root);
}

TEST(EnginesTest, EachEngineLosesOnlyWhatItFailsOn) {
    // One line for all engines, with options that some of them cannot take, so the differences in
    // the results come from the engine alone.
    const Words line = {"-iwad", "x.wad", "-devparm", "-FILE", "a.wad", "-nojoy", "-fast", "-WARP", "01"};
    // Repeats with a change of case and with a different value after the second -SKILL.
    const Words repeats = {"-fast", "-SKILL", "1", "-FAST", "-SKILL", "5", "-WARP", "01"};
    EXPECT_EQ(argumentsFor("chocolate-doom", line).arguments, line);
    EXPECT_TRUE(argumentsFor("crispy-doom", line).notes.empty());
    // The engine is named from the program's path, so the folder must not matter; the Windows path
    // further down also has upper case and .EXE to remove.
    const EngineArguments dsda = argumentsFor(engineName("/usr/games/dsda-doom"), line);
    EXPECT_EQ(dsda.arguments, (Words{"-iwad", "x.wad", "-FILE", "a.wad", "-nojoy", "-fast", "-WARP", "01"}));
    EXPECT_EQ(dsda.notes, Words{"dsda-doom crashes on -devparm: left out"});
    EXPECT_EQ(argumentsFor("chocolate-doom", repeats).arguments, repeats);
    const EngineArguments once = argumentsFor("dsda-doom", repeats);
    // The first of each option stays. -FAST counts as a repeat of -fast, and the second -SKILL
    // goes together with its value 5, which would otherwise be left as a stray argument. The notes
    // quote the spelling of the one left out.
    EXPECT_EQ(once.arguments, (Words{"-fast", "-SKILL", "1", "-WARP", "01"}));
    EXPECT_EQ(once.notes, (Words{"dsda-doom takes each option once: the repeated -FAST left out",
                                 "dsda-doom takes each option once: the repeated -SKILL left out"}));
    const EngineArguments woof = argumentsFor(engineName("C:\\games\\WOOF.EXE"), line);
    EXPECT_EQ(woof.arguments, (Words{"-iwad", "x.wad", "-devparm", "-FILE", "a.wad", "-fast", "-WARP", "01"}));
    EXPECT_EQ(woof.notes, Words{"woof does not know -nojoy: left out"});
}

// In each case the answer is the name of the last path in the chain, in lower case and without
// folder, .exe or version number. A lone path is its own end, so "doom" without a link stays
// "doom".
TEST(EnginesTest, AnEngineIsKnownByTheProgramItsLinksLeadTo) {
    const struct {
        Words links;
        std::string engine;
    } cases[] = {
        {{"/usr/games/doom", "/etc/alternatives/doom", "/usr/games/dsda-doom"}, "dsda-doom"},
        {{"/usr/games/boom", "/etc/alternatives/boom", "/usr/games/dsda-doom"}, "dsda-doom"},
        {{"/usr/games/doomsday", "/usr/games/doomsday-2.3.1"}, "doomsday"}, // Debian's, named with its version
        {{"/home/me/bin/doom", "/usr/games/doomsday", "/usr/games/doomsday-2.3.1"}, "doomsday"},
        {{"/home/me/bin/dsda-doom"}, "dsda-doom"}, // a wrapper of the player's own keeps its name
        {{"/home/me/bin/doom"}, "doom"},
        {{"/usr/games/doom", "/opt/gzdoom/GZDoom.exe"}, "gzdoom"},
    };
    for (const auto& c : cases) EXPECT_EQ(engineOf(c.links), c.engine) << c.links.front();
    // Last in the search order, so another known engine that is installed is preferred.
    EXPECT_EQ(searchedEngines().back(), "doomsday");
}

TEST(EnginesTest, DoomsdayIsToldTheGameAndTheIwadsFolder) {
    // Two directory entries of a WAD, 16 bytes each: 4 for the position, 4 for the size and 8 for
    // the name. The first is all zero, the second is named FREEDOOM. The zeros need explicit
    // lengths, as a literal would end at the first one.
    std::string freedoomLumps = std::string(16, '\0') + std::string(8, '\0') + "FREEDOOM";
    const struct {
        std::string iwad;
        std::optional<std::string> lumps;
        std::string game;
        std::string folder;
    } cases[] = {
        {"DOOM2.WAD", std::nullopt, "doom2", "."},
        {"/wads/doom2.wad", freedoomLumps, "doom2", "/wads"}, // the name decides first
        {"/usr/share/games/doom/freedoom2.wad", std::nullopt, "doom2-freedoom", "/usr/share/games/doom"},
        {"/wads/sub/MYGAME.WAD", freedoomLumps, "doom2-freedoom", "/wads/sub"},
        {"/wads/sub/MYGAME.WAD", std::string(32, '\0'), "doom2", "/wads/sub"},
        {"/DOOM2.WAD", std::nullopt, "doom2", "/"},
        {"C:\\GAMES\\FREEDOOM2.WAD", std::nullopt, "doom2-freedoom", "C:\\GAMES"},
        {"D:freedoom2.wad", std::nullopt, "doom2-freedoom", "D:"},
    };
    for (const auto& c : cases) {
        // The lumps count only when the file name gives no game. MYGAME.WAD says nothing, so the
        // FREEDOOM entry decides; with no such entry, or nothing read at all, the game is doom2.
        EXPECT_EQ(doomsdayGameByName(c.iwad).value_or(doomsdayGameByLumps(c.lumps)), c.game) << c.iwad;
        // A bare name lies in ".", a file in the root keeps its slash, and "D:freedoom2.wad" gives
        // "D:", since it is relative to that drive's current folder.
        EXPECT_EQ(folderOf(c.iwad), c.folder) << c.iwad;
    }
    // Holds -fast twice: the second one must come through, as this engine accepts repeats.
    const Words every = {"-devparm", "-FILE", "a.wad",  "-fast",    "-nomonsters", "-respawn",
                         "-turbo",   "255",   "-nojoy", "-nomouse", "-nomusic",    "-nosfx",
                         "-nosound", "-fast", "-SKILL", "4",        "-WARP",       "15"};
    const EngineArguments doomsday = argumentsFor("doomsday", every);
    EXPECT_EQ(doomsday.arguments, (Words{"-FILE", "a.wad", "-fast", "-nomonsters", "-respawn", "-turbo", "255",
                                         "-nojoy", "-nomouse", "-nomusic", "-fast", "-SKILL", "4", "-WARP", "15"}));
    // Options left out for the same reason share one note, so three options give two lines.
    EXPECT_EQ(doomsday.notes, (Words{"doomsday does nothing with -devparm: left out",
                                     "doomsday crashes on -nosfx, -nosound: left out"}));
}

// A host made of maps that a test fills before calling startGame. Nothing is started: run records
// the program and its arguments and returns the ending set beforehand.
class FakeStarterHost final : public StarterHost {
public:
    std::optional<std::string> variable(const char* name) const override {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::string> findProgram(const std::string& name) const override {
        const auto found = programs.find(name);
        return found == programs.end() ? std::nullopt : std::optional(found->second);
    }
    // The path itself comes first, then each target in turn until one has no entry. A loop in
    // linked would never end, so tests must not build one.
    Words links(const std::string& path) const override {
        Words chain = {path};
        for (auto link = linked.find(path); link != linked.end(); link = linked.find(link->second))
            chain.push_back(link->second);
        return chain;
    }
    // Two spellings count as one file only if a test gives them the same identity.
    std::string identity(const std::string& path) const override {
        const auto found = identities.find(path);
        return found == identities.end() ? path : found->second;
    }
    FileRead readFile(const std::string& path, size_t maxBytes) const override {
        // Refusals come before the contents, so a test can make a path unreadable whatever files
        // says about it.
        const auto refused = refusals.find(path);
        if (refused != refusals.end()) return refused->second;
        const auto found = files.find(path);
        FileRead read;
        if (found == files.end()) read.outcome = FileRead::Outcome::notFound;
        else if (found->second.size() > maxBytes) read.outcome = FileRead::Outcome::tooLarge;
        else read.contents = found->second;
        return read;
    }
    std::optional<std::string> readPart(const std::string& path, uint64_t offset, size_t count) const override {
        const auto found = files.find(path);
        // A part that reaches beyond the end gives nothing, not a shorter string, just as
        // readFilePart does.
        if (found == files.end() || offset + count > found->second.size()) return std::nullopt;
        return found->second.substr(offset, count);
    }
    const FolderReader& folders() const override { return folders_; }
    // Keeps only the latest start, whereas said grows from one start to the next; a test with
    // several starts clears said or expects all its lines.
    Ending run(const std::string& program, const Words& arguments) override {
        ran = program;
        given = arguments;
        return ending;
    }
    void say(const std::string& line) override { said.push_back(line); }

    std::map<std::string, std::string> variables;
    std::map<std::string, std::string> programs;
    // The Ctrl-Z at the end matters to the test that adds more text behind it.
    std::map<std::string, std::string> files = {{"MYRUN.TXT", "-devparm -FILE MYMOD.WAD\r\n-nomonsters\r\n\x1A"}};
    std::map<std::string, FileRead> refusals;
    std::map<std::string, std::string> linked;     // a link and its target
    std::map<std::string, std::string> identities; // else a path is its own
    Ending ending;
    std::string ran;
    Words given;
    Words said;

private:
    // This listing decides what can be found, and files decides what can be read; a parameter file
    // has to be in both. The folder "games" exists only through the path of x.wad.
    FakeFolders folders_{{"mymod.wad", "MYRUN.TXT", "/usr/share/games/doom/freedoom2.wad",
                          "/usr/share/games/doom/freedoom1.wad", "/wads/doom2.wad", "/wads/My_Long-Mod.wad",
                          "/wads/sub/MYGAME.WAD", "self.txt", "a.txt", "b.txt", "c.txt", "big.txt", "pipe.txt",
                          "locked.txt", "games/doom/x.wad"}};
};

// The missing folder comes first among the data folders, so tests that find an IWAD also show that
// it is passed over.
const HostRules posixRules{HostRoots{posixRoot, 'C'}, ':', {"/nosuch", "/usr/share/games/doom"}};

TEST(GameStartTest, TheFirstEngineFoundGetsTheDataAndTheFoundFiles) {
    FakeStarterHost host;
    // The map sorts dsda-doom before woof, so the choice of woof comes from the starter's own
    // order.
    host.programs = {{"woof", "/usr/games/woof"}, {"dsda-doom", "/usr/games/dsda-doom"}};
    EXPECT_EQ(startGame({"-devparm", "-FILE", "MYMOD.WAD", "-nojoy", "-WARP", "01"}, host, posixRules), 0);
    EXPECT_EQ(host.ran, "/usr/games/woof");
    // The data goes in front of the player's arguments, freedoom2 is taken although freedoom1 is
    // there too, and the PWAD appears as spelled on disk. The -nojoy that woof does not know is
    // gone.
    EXPECT_EQ(host.given, (Words{"-iwad", "/usr/share/games/doom/freedoom2.wad", "-devparm", "-FILE", "mymod.wad",
                                 "-WARP", "01"}));
    EXPECT_EQ(host.said, Words{"woof does not know -nojoy: left out"});
}

TEST(GameStartTest, AParameterFileIsExpandedAndItsPwadsFound) {
    FakeStarterHost host;
    host.programs = {{"dsda-doom", "/usr/games/dsda-doom"}};
    // An empty part and a missing folder stand before the one that counts.
    host.variables = {{"DOOMWADPATH", "/nosuch::/wads"}};
    // Lands behind the Ctrl-Z of the file. The PWAD does exist in /wads, so it would show up among
    // the arguments if reading went on past the mark.
    host.files["MYRUN.TXT"] += "-FILE my_long-mod.wad";
    EXPECT_EQ(startGame({"@myrun.txt", "-WARP", "07"}, host, posixRules), 0);
    // The file's arguments stand where "@myrun.txt" stood, before -WARP. The doom2.wad from
    // DOOMWADPATH is taken before the Freedoom data of the usual folders.
    EXPECT_EQ(host.given, (Words{"-iwad", "/wads/doom2.wad", "-FILE", "mymod.wad", "-nomonsters", "-WARP", "07"}));
    EXPECT_EQ(host.said, Words{"dsda-doom crashes on -devparm: left out"});
}

TEST(GameStartTest, AFailedEndIsSaidInOneLine) {
    FakeStarterHost host;
    host.programs = {{"chocolate-doom", "/usr/games/chocolate-doom"}};
    host.ending = Ending{Ending::How::signalled, 11, {}};
    // An end by a signal returns 128 plus its number, as shells do: 128 + 11 = 139.
    EXPECT_EQ(startGame({"-devparm"}, host, posixRules), 139);
    host.ending = Ending{Ending::How::exited, 1, {}};
    EXPECT_EQ(startGame({"-devparm"}, host, posixRules), 1);
    // A Windows exception code used as exit status; the line shows it in hexadecimal, while a
    // small status such as 1 stays decimal. The returned value is not compared here.
    host.ending = Ending{Ending::How::exited, 0xC0000005, {}};
    startGame({"-devparm"}, host, posixRules);
    // Without a reason the line ends after "started"; with one, as in the next ending, a colon and
    // the reason follow.
    host.ending = Ending{Ending::How::notStarted, 0, {}};
    EXPECT_EQ(startGame({"-devparm"}, host, posixRules), 1);
    host.ending = Ending{Ending::How::notStarted, 0, "Argument list too long (the arguments are 2300000 bytes)"};
    EXPECT_EQ(startGame({"-devparm"}, host, posixRules), 1);
    // The lines of all five starts, as said is not cleared between them.
    EXPECT_EQ(
        host.said,
        (Words{"chocolate-doom ended by signal 11", "chocolate-doom ended with status 1",
               "chocolate-doom ended with status 0xC0000005", "chocolate-doom could not be started",
               "chocolate-doom could not be started: Argument list too long (the arguments are 2300000 bytes)"}));
}

TEST(GameStartTest, WhatCannotBeFoundStopsTheStartWithOneLine) {
    const struct {
        std::map<std::string, std::string> variables;
        Words arguments;
        std::string said;
    } cases[] = {
        {{{"PORTALIX_ENGINE", "gzdoom"}}, {}, "the engine PORTALIX_ENGINE names was not found: gzdoom"},
        {{{"PORTALIX_IWAD", "doom.wad"}}, {}, "the game data PORTALIX_IWAD names was not found: doom.wad"},
        {{}, {"-FILE", "MYMOD.WAD", "NOSUCH.WAD", "-WARP", "01"}, "the PWAD was not found: NOSUCH.WAD"},
        {{}, {"@nosuch.txt", "-WARP", "01"}, "the parameter file was not found: nosuch.txt"},
        {{}, {"@", "-WARP", "01"}, "the parameter file was not found: "},
    };
    // An engine and data are there in each round, so only the thing the case names can stop the
    // start. The result must be 1 with a single line and no program run. The PWAD case has a good
    // file before the missing one, which shows that each name after -FILE is looked up.
    for (const auto& c : cases) {
        FakeStarterHost host;
        host.programs = {{"crispy-doom", "/usr/games/crispy-doom"}};
        host.variables = c.variables;
        EXPECT_EQ(startGame(c.arguments, host, posixRules), 1) << c.said;
        EXPECT_EQ(host.said, Words{c.said});
        EXPECT_EQ(host.ran, "");
    }
}

TEST(GameStartTest, TheNamedEngineAndDataWin) {
    FakeStarterHost host;
    host.programs = {{"chocolate-doom", "/usr/games/chocolate-doom"}, {"/opt/crispy", "/opt/crispy"}};
    // The engine is given by its full path and wins over chocolate-doom, which a search would
    // find. The data is a bare name, looked up in the usual folders.
    host.variables = {{"PORTALIX_ENGINE", "/opt/crispy"}, {"PORTALIX_IWAD", "freedoom1.wad"}};
    startGame({}, host, posixRules);
    EXPECT_EQ(host.ran, "/opt/crispy");
    EXPECT_EQ(host.given, (Words{"-iwad", "/usr/share/games/doom/freedoom1.wad"}));
    // Replaces the whole map, so the engine is no longer named. The full path is matched without
    // regard to case and passed on as spelled on disk.
    host.variables = {{"PORTALIX_IWAD", "/WADS/DOOM2.WAD"}};
    startGame({}, host, posixRules);
    EXPECT_EQ(host.given, (Words{"-iwad", "/wads/doom2.wad"}));
}

TEST(GameStartTest, DebiansDoomIsDsdaDoomAndSaysSo) {
    FakeStarterHost host;
    host.programs = {{"doom", "/usr/games/doom"}, {"/home/me/doom", "/home/me/doom"}};
    // Two steps lead from doom to dsda-doom, so following just one link would not recognise the
    // engine.
    host.linked = {{"/usr/games/doom", "/etc/alternatives/doom"}, {"/etc/alternatives/doom", "/usr/games/dsda-doom"}};
    host.variables = {{"PORTALIX_ENGINE", "doom"}};
    host.ending = Ending{Ending::How::signalled, 9, {}};
    // 128 + 9 = 137.
    EXPECT_EQ(startGame({"-devparm", "-fast", "-fast", "-WARP", "01"}, host, posixRules), 137);
    // The program is started by the path it was found under, not by the link's target; the target
    // only decides which options are left out. That is why the lines below give both names.
    EXPECT_EQ(host.ran, "/usr/games/doom");
    EXPECT_EQ(host.given, (Words{"-iwad", "/usr/share/games/doom/freedoom2.wad", "-fast", "-WARP", "01"}));
    EXPECT_EQ(host.said, (Words{"doom (dsda-doom) crashes on -devparm: left out",
                                "doom (dsda-doom) takes each option once: the repeated -fast left out",
                                "doom (dsda-doom) ended by signal 9"}));
    // A program of the player's own under that name is no link: it gets everything.
    host.said.clear();
    // The same file name in another folder, with no entry in linked, so the rules for dsda-doom
    // must not apply.
    host.variables = {{"PORTALIX_ENGINE", "/home/me/doom"}};
    host.ending = Ending{};
    startGame({"-devparm", "-WARP", "01"}, host, posixRules);
    EXPECT_EQ(host.given, (Words{"-iwad", "/usr/share/games/doom/freedoom2.wad", "-devparm", "-WARP", "01"}));
    EXPECT_EQ(host.said, Words{});
}

TEST(GameStartTest, DoomsdayGetsTheIwadsFolderAndItsGame) {
    // A whole IWAD of 28 bytes: a header of 12 with a lump count of 1 and the directory's position
    // 12, both little-endian, then one entry of 16 bytes named FREEDOOM. The lengths are given
    // because the literal holds zero bytes.
    const std::string freedoomIwad =
        std::string("IWAD\x01\x00\x00\x00\x0C\x00\x00\x00", 12) + std::string(8, '\0') + std::string("FREEDOOM", 8);
    // This engine gets the folder of the IWAD instead of the file, so the game has to be named
    // too. mygame.wad is recognised by its lump; x.wad is listed but has no contents to read,
    // which gives doom2.
    const struct {
        std::map<std::string, std::string> variables;
        Words data;
    } cases[] = {
        {{}, {"-iwad", "/usr/share/games/doom", "-game", "doom2-freedoom"}},
        {{{"DOOMWADDIR", "/wads"}}, {"-iwad", "/wads", "-game", "doom2"}},
        {{{"PORTALIX_IWAD", "/wads/sub/mygame.wad"}}, {"-iwad", "/wads/sub", "-game", "doom2-freedoom"}},
        {{{"PORTALIX_IWAD", "games/doom/x.wad"}}, {"-iwad", "games/doom", "-game", "doom2"}}, // nothing to read
    };
    for (const auto& c : cases) {
        FakeStarterHost host;
        host.programs = {{"doomsday", "/usr/games/doomsday"}};
        host.linked = {{"/usr/games/doomsday", "/usr/games/doomsday-2.3.1"}};
        host.files["/wads/sub/MYGAME.WAD"] = freedoomIwad;
        host.variables = c.variables;
        EXPECT_EQ(startGame({"-devparm", "-FILE", "MYMOD.WAD", "-nosfx", "-SKILL", "4", "-WARP", "15"}, host,
                            posixRules),
                  0);
        // The data comes first, then the player's arguments without -devparm and -nosfx, the same
        // in each case.
        Words expected = c.data;
        for (const char* argument : {"-FILE", "mymod.wad", "-SKILL", "4", "-WARP", "15"})
            expected.emplace_back(argument);
        EXPECT_EQ(host.given, expected);
        EXPECT_EQ(host.said,
                  (Words{"doomsday does nothing with -devparm: left out", "doomsday crashes on -nosfx: left out"}));
    }
}

TEST(GameStartTest, ParameterFilesNameOthersButNeverThemselves) {
    // A file named inside another is expanded in place, also when the "@" word is quoted. Naming
    // b.txt twice in a row is fine, as the first reading is finished by then; only a file that is
    // still being expanded makes a loop. The lines said use the name as it was written, so
    // SELF.TXT stays in upper case.
    const struct {
        std::map<std::string, std::string> files;
        Words arguments;
        Words given; // or, when the start stops, the line said
    } cases[] = {
        {{{"a.txt", "-fast @b.txt -respawn"}, {"b.txt", "\"@c.txt\" -nomonsters"}, {"c.txt", "-turbo 255"}},
         {"@a.txt", "-WARP", "02"},
         {"-fast", "-turbo", "255", "-nomonsters", "-respawn", "-WARP", "02"}},
        {{{"a.txt", "@b.txt @b.txt"}, {"b.txt", "-fast"}}, {"@A.TXT"}, {"-fast", "-fast"}}, // twice is no loop
        {{{"self.txt", "-fast @self.txt"}}, {"@self.txt"}, {"the parameter file names itself: self.txt"}},
        {{{"self.txt", "-fast @SELF.TXT"}}, {"@self.txt"}, {"the parameter file names itself: SELF.TXT"}},
        {{{"a.txt", "@b.txt"}, {"b.txt", "-fast @c.txt"}, {"c.txt", "@a.txt"}},
         {"@a.txt"},
         {"the parameter files name each other in a loop: a.txt, b.txt, c.txt, a.txt"}},
        {{{"a.txt", "@b.txt"}, {"b.txt", "@nosuch.txt"}},
         {"@a.txt"},
         {"the parameter file was not found: nosuch.txt"}},
        {{{"a.txt", "@"}}, {"@a.txt"}, {"the parameter file was not found: "}},
    };
    for (const auto& c : cases) {
        FakeStarterHost host;
        host.programs = {{"crispy-doom", "/usr/games/crispy-doom"}};
        host.files.insert(c.files.begin(), c.files.end());
        // Gives both spellings of a.txt one identity.
        host.identities = {{"a.txt", "/me/a.txt"}, {"A.TXT", "/me/a.txt"}};
        // A single string in given is taken as the line said, so a case that should start must
        // expect at least two arguments.
        const bool starts = c.given.size() != 1;
        EXPECT_EQ(startGame(c.arguments, host, posixRules), starts ? 0 : 1) << c.arguments[0];
        if (starts) {
            Words expected = {"-iwad", "/usr/share/games/doom/freedoom2.wad"};
            expected.insert(expected.end(), c.given.begin(), c.given.end());
            EXPECT_EQ(host.given, expected);
        } else {
            EXPECT_EQ(host.said, c.given);
            EXPECT_EQ(host.ran, "");
        }
    }
}

TEST(GameStartTest, ParameterFilesAreBoundedInDepthAndSize) {
    FakeStarterHost host;
    host.programs = {{"crispy-doom", "/usr/games/crispy-doom"}};
    // Nine files, each naming the next: one more than may be nested.
    const Words names = {"a.txt",      "b.txt",    "c.txt",     "big.txt",  "pipe.txt",
                         "locked.txt", "self.txt", "mymod.wad", "MYRUN.TXT"};
    // Stops before the last name, so the eight files up to mymod.wad each name the next, and
    // MYRUN.TXT, the ninth, gets plain contents below. All the names come from the fake's listing,
    // or the chain would end with a file not found.
    for (size_t i = 0; i + 1 < names.size(); ++i) host.files[names[i]] = "@" + names[i + 1];
    host.files["MYRUN.TXT"] = "-fast";
    EXPECT_EQ(startGame({"@a.txt"}, host, posixRules), 1);
    EXPECT_EQ(host.said, Words{"the parameter files name others more than 8 deep: MYRUN.TXT"});
    host.said.clear();
    // Cuts the chain at the second file. The start now succeeds, so it was the depth alone that
    // stopped it.
    host.files["b.txt"] = "-fast";
    EXPECT_EQ(startGame({"@a.txt"}, host, posixRules), 0);
    // Files each within the bound, that together would give more.
    host.files["a.txt"] = "@b.txt @b.txt @b.txt";
    // Each reading is half the limit, 1048576 bytes, and b.txt is named three times: 3145728 bytes
    // against 2097152. The bound therefore applies to the sum over all files, not just to each
    // one.
    host.files["b.txt"] = std::string(maxArgumentBytes / 2, 'x');
    EXPECT_EQ(startGame({"@a.txt"}, host, posixRules), 1);
    // The number is written out, so a change of maxArgumentBytes needs a change here too. One line
    // in all also shows that the successful start before it said nothing.
    EXPECT_EQ(host.said, Words{"the parameter files hold more than 2097152 bytes of arguments, more than any "
                               "engine can be given"});
}

TEST(GameStartTest, AParameterFileThatCannotBeReadSaysWhy) {
    FileRead notRegular;
    notRegular.outcome = FileRead::Outcome::notRegular;
    FileRead denied;
    denied.outcome = FileRead::Outcome::failed;
    denied.reason = "Permission denied";
    FakeStarterHost host;
    host.programs = {{"crispy-doom", "/usr/games/crispy-doom"}};
    // "games" is a folder, yet it must be found and then refused as not regular, instead of being
    // reported as missing.
    host.refusals = {{"pipe.txt", notRegular}, {"games", notRegular}, {"locked.txt", denied}};
    // One byte over the limit is enough for the fake to answer tooLarge.
    host.files["big.txt"] = std::string(maxArgumentBytes + 1, 'x');
    // The four starts share one host, so their lines collect in said in this order.
    for (const char* name : {"@pipe.txt", "@games", "@locked.txt", "@big.txt"}) startGame({name}, host, posixRules);
    EXPECT_EQ(host.said, (Words{"the parameter file is not a regular file: pipe.txt",
                                "the parameter file is not a regular file: games",
                                "the parameter file could not be read (Permission denied): locked.txt",
                                "the parameter file is larger than 2097152 bytes, more than any engine can be "
                                "given: big.txt"}));
    EXPECT_EQ(host.ran, "");
    // The folder goes to the end of the list, so programs found earlier keep their priority. It is
    // not added when already there, and a list that ends with a separator gets no second one.
    EXPECT_EQ(withFolder("/usr/bin:/bin", "/usr/games", ':'), "/usr/bin:/bin:/usr/games");
    EXPECT_EQ(withFolder("/usr/games:/usr/bin", "/usr/games", ':'), "/usr/games:/usr/bin");
    EXPECT_EQ(withFolder("/usr/bin:", "/usr/games", ':'), "/usr/bin:/usr/games");
}

} // namespace
