// The setting editors: what each screen shows, what each entry adds to the
// launch settings, and where each returns.
#include "editors/difficulty_menu.h"
#include "editors/level_menu.h"
#include "editors/options_menu.h"
#include "editors/parameter_files.h"
#include "editors/pwad_selection.h"

#include "fake_platform.h"

namespace {

// Drives the editor menus through a scripted keyboard and checks three things: the text left on
// the fake screen, the launch settings built up, and the result handed back. A test queues its
// keys first, calls one editor, and then reads the console, the settings and the recorded
// commands. The fixture's settings start as "-devparm" with level "01" and gather parameters from
// call to call, so loops that expect a single added text use a fresh LaunchSettings each round.
// The keys share one queue too, so a key that one call leaves behind is still there for the next.
class Editors : public ConsoleTest {
protected:
    // Foreground 14 on background 4 gives the attribute 4 * 16 + 14 = 0x4E, which the level menu
    // test looks for in every cell.
    Editors() { console.setColors(14, 4); }
    // A key pressed during a "Press a key..." pause.
    void pressLater(const std::string& key) {
        // Discarding typed-ahead keys drops script steps only up to the first pause. The 50 ms
        // therefore make the key arrive after the pause has begun, where it would otherwise count
        // as typed ahead.
        keys.pause(50);
        keys.type(key);
    }
    std::string params() const { return str(settings.params()); }
    std::string warp() const { return str(settings.warpLevel()); }

    // Shared by the whole test body. Parameters are appended to it, while a newly chosen warp
    // level replaces the one before.
    LaunchSettings settings;
};

// ---- Level menu

TEST_F(Editors, LevelMenuScreenAndPrompt) {
    keys.type("15\r");
    chooseWarpLevel(console, settings);
    EXPECT_EQ(warp(), "15");
    EXPECT_EQ(rows(1, 24),
              "Which level do you want to warp to?\n"
              "\n"
              "1)  Entryway                       22) The Catacombs\n"
              "2)  Underhalls                     23) Barrels O' Fun\n"
              "3)  The Gantlet                    24) The Chasm\n"
              "4)  The Focus                      25) Bloodfalls\n"
              "5)  The Waste Tunnels              26) The Abandoned Mines\n"
              "6)  The Crusher                    27) Monster Condo\n"
              "7)  Dead Simple                    28) The Spirit World\n"
              "8)  Tricks and Traps               29) The Living End\n"
              "9)  The Pit                        30) Ieon of Sin\n"
              "10) Refueling Base                 31) Wolfenstein\n"
              "11) \"O\" of Destruction             32) Grosse\n"
              "12) The Factory\n"
              "13) Downtown                       Please enter a number: 15\n"
              "14) The Inmost Dens\n"
              "15) Industrial Zone\n"
              "16) Suburbs\n"
              "17) Tenements\n"
              "18) The Courtyard\n"
              "19) The Citadel\n"
              "20) Gotcha!\n"
              "21) Nirvana\n"
              "\n");
    // The row comparison above sees characters only. This covers the colors, including blank cells
    // and row 25, which the text check leaves out.
    EXPECT_TRUE(rowsHaveAttribute(1, 25, 0x4E));
}

// Blanks around the entry are cut first, then a lone digit gets a leading zero: "  7  " becomes
// "7" and is stored as "07". Entries of two or more digits keep their own zeros, so "007" and
// "0032" are stored as typed.
TEST_F(Editors, LevelEntriesAreStoredAsTheMenuSays) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "01"},  {"4", "04"},    {"9", "09"},  {"10", "10"},    {"11", "11"},     {"32", "32"},
        {"05", "05"}, {"007", "007"}, {"01", "01"}, {"  7  ", "07"}, {"0032", "0032"},
    };
    for (const auto& [entry, stored] : cases) {
        keys.type(std::string(entry) + "\r");
        chooseWarpLevel(console, settings);
        EXPECT_EQ(warp(), stored) << "entry " << entry;
    }
}

TEST_F(Editors, RefusedLevelsRedrawTheMenuUntilOneIsAccepted) {
    // Signs, points, inner blanks and letters are refused even where a number could be read from
    // the start, as in "5." or "1a". "000" is all digits but has the value zero, which is below
    // the range.
    for (const char* refused : {"33", "0", "99", "", "1a", "+5", "5.", "1 2", "000", "-1"}) {
        keys.type(std::string(refused) + "\r");
        // Both entries are queued without a pause between them, so the test also relies on the
        // menu keeping keys typed ahead while it reports the refusal.
        keys.type("15\r");
        chooseWarpLevel(console, settings);
        EXPECT_EQ(warp(), "15") << "entry " << refused;
        // The accepted entry stands in its usual place on row 15 and row 16 holds menu text again,
        // so neither the refused entry nor its message is left on the screen.
        EXPECT_EQ(trimmedRow(15), "13) Downtown                       Please enter a number: 15");
        EXPECT_EQ(trimmedRow(16), "14) The Inmost Dens") << "the menu was redrawn after " << refused;
    }
}

// The message is gone by the time the editor returns, so the final screen cannot prove it was
// shown. The test searches the recorded frames instead.
TEST_F(Editors, InvalidNumberIsPresentedBeforeTheRedraw) {
    keys.type("33\r15\r");
    chooseWarpLevel(console, settings);
    // Does for a recorded frame what trimmedRow does for the live console screen. On a blank row
    // find_last_not_of gives npos, npos + 1 wraps to 0, and the whole string is erased.
    const auto rowOf = [](const Screen& screen, uint8_t r) {
        std::string out;
        for (uint8_t c = 1; c <= Screen::columns; ++c) out += static_cast<char>(screen.cell(r, c).character);
        return out.erase(out.find_last_not_of(' ') + 1);
    };
    // The frame count doubles as "not found": the loop stops at the first frame with the message,
    // and the assertion below fails if the index never moved. It must be an ASSERT, because the
    // index is used on frames right after it.
    size_t message = display.frames.size();
    for (size_t i = 0; i < display.frames.size() && message == display.frames.size(); ++i)
        if (rowOf(display.frames[i], 16).rfind("Invalid number.", 0) == 0) message = i;
    ASSERT_LT(message, display.frames.size()) << "no frame showed the message";
    EXPECT_EQ(rowOf(display.frames[message], 15), "13) Downtown                       Please enter a number: 33");
    EXPECT_EQ(rowOf(display.frames.back(), 16), "14) The Inmost Dens");
}

// This check takes the bare entry, so " 1" fails here although the menu accepts blanks around a
// number. "4294967297" is 2^32 + 1 and would pass as 1 if the value wrapped in 32 bits, while a
// long run of leading zeros before 32 must not count as too large.
TEST(LevelNumbers, AcceptedOnlyFromOneTo32InDigits) {
    for (const char* yes : {"1", "32", "05", "0000000000000000000000032", "20"})
        EXPECT_TRUE(isAcceptedLevel(yes)) << yes;
    for (const char* no : {"", "0", "33", "100", "4294967297", "1e1", " 1"}) EXPECT_FALSE(isAcceptedLevel(no)) << no;
}

// ---- PWAD selection

TEST_F(Editors, PwadNameIsAddedInCapitalsAndConfirmed) {
    // Starting on row 7 fixes the rows of the golden text: the prompt takes 7 and 8, the entry 9,
    // the confirmation 10 and the pause 11.
    console.moveCursor(7, 1);
    keys.type("mywad\r");
    pressLater("1");
    choosePwad(console, settings);
    EXPECT_EQ(params(), "-devparm -FILE MYWAD.WAD");
    EXPECT_EQ(rows(7, 12),
              "Please enter the name of the PWAD (without the .WAD extension)\n"
              "or /D for a directory search.\n"
              "mywad\n"
              "Got it. Added               MYWAD.WAD.\n"
              "Press a key...\n"
              "\n");
    EXPECT_EQ(str(console.readKey()), "1") << "the key of the pause stays queued";
}

// The name is taken as it comes: an extension is doubled, an inner blank stays, and an empty entry
// still adds ".WAD". The blank that ends each pause stays queued, yet the expected texts show that
// it does not become part of the next name.
TEST_F(Editors, PwadNamesAreNotChecked) {
    const std::pair<const char*, const char*> cases[] = {{"mywad.wad", " -FILE MYWAD.WAD.WAD"},
                                                         {"my wad", " -FILE MY WAD.WAD"},
                                                         {"", " -FILE .WAD"}};
    for (const auto& [entry, added] : cases) {
        LaunchSettings fresh;
        keys.type(std::string(entry) + "\r");
        pressLater(" ");
        choosePwad(console, fresh);
        EXPECT_EQ(str(fresh.params()), std::string("-devparm") + added);
    }
    // The cursor rests on the row below "Press a key...", so the confirmation is two rows up.
    // Counting from the cursor keeps the check independent of how far the loop has moved down the
    // screen.
    EXPECT_EQ(trimmedRow(position().row - 2), "Got it. Added               .WAD.");
}

TEST_F(Editors, LongPwadNameStartsOnTheNextRow) {
    // The name would start in column 29, as in the confirmation of MYWAD.WAD. An 80-column row has
    // 52 cells from there, one fewer than the 53 needed.
    const std::string name(48, 'A'); // with ".WAD." 53 characters: past the zone's room
    keys.type(name + "\r");
    pressLater(" ");
    choosePwad(console, settings);
    // One row more than for a short name, because the name now takes a row of its own between "Got
    // it. Added" and the pause text.
    const uint8_t confirmation = position().row - 3;
    EXPECT_EQ(trimmedRow(confirmation), "Got it. Added");
    EXPECT_EQ(trimmedRow(confirmation + 1), name + ".WAD.");
}

TEST_F(Editors, SlashDListsTheDirectoryAndAsksAgain) {
    console.moveCursor(7, 1);
    keys.type("/d\r");
    keys.pause(50); // typed ahead, these would belong to the listing
    keys.type("doom\r");
    pressLater(" ");
    commands.output = "3 file(s)";
    // The fake command puts the cursor here after its output on row 10. Finding the second prompt
    // on row 11 shows that the editor carries on from where the command left the cursor.
    commands.leaveCursorAt = Position{11, 1};
    choosePwad(console, settings);
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0].tail, "/C DIR /P *.WAD");
    EXPECT_EQ(trimmedRow(10), "3 file(s)");
    EXPECT_EQ(trimmedRow(11), "Please enter the name of the PWAD (without the .WAD extension)");
    EXPECT_EQ(params(), "-devparm -FILE DOOM.WAD");
}

// ---- Options menu, more-parameters prompt and difficulty menu

TEST_F(Editors, OptionsMenuScreen) {
    keys.type("14\r");
    EXPECT_EQ(showOptionsMenu(console, settings), OptionsResult::backToMainMenu);
    EXPECT_EQ(rows(1, 19),
              "Please choose an option.\n"
              "\n"
              "1)  Play nightmare game level without monster respawn.\n"
              "2)  Disable joystick.\n"
              "3)  Play Doom II without monsters.\n"
              "4)  Disable mouse.\n"
              "5)  Play Doom II without background music.\n"
              "6)  Play Doom II without sound effects.\n"
              "7)  Play Doom II with no sound at all.\n"
              "8)  Make enemies respawn.\n"
              "9)  Make monsters fire more often.\n"
              "10) Make your marine able to run faster.\n"
              "11) Read an alternate command line parameter file.\n"
              "12) Create a command line parameter file with the settings that you've selected.\n"
              "13) Select the difficulty level.\n"
              "14) Go back to previous menu.\n"
              "\n"
              "14\n"
              "\n");
    EXPECT_EQ(params(), "-devparm");
}

// Options 1 and 9 add the same text. The "N" has no Enter after it because the question that
// follows each of these options reads a single key.
TEST_F(Editors, EachOptionAddsItsText) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", " -fast"},    {"2", " -nojoy"},      {"3", " -nomonsters"},   {"4", " -nomouse"},
        {"5", " -nomusic"}, {"6", " -nosfx"},      {"7", " -nosound"},      {"8", " -respawn"},
        {"9", " -fast"},    {"10", " -turbo 255"}, {" 3 ", " -nomonsters"},
    };
    for (const auto& [entry, added] : cases) {
        LaunchSettings fresh;
        keys.type(std::string(entry) + "\r" + "N");
        EXPECT_EQ(showOptionsMenu(console, fresh), OptionsResult::backToMainMenu);
        EXPECT_EQ(str(fresh.params()), std::string("-devparm") + added) << "entry " << entry;
    }
    // Looks at the screen of the last case only. The question on row 1 shows that the menu was
    // cleared before it was asked.
    EXPECT_EQ(trimmedRow(1), "Would you like to add more parameters? (Y/N)");
}

// The blank, Enter, Escape, "q" and F1 are all passed over. "y" then reopens the menu, where
// option 9 adds a second " -fast" without replacing the first.
TEST_F(Editors, MorePromptTakesOnlyYesOrNoInEitherCase) {
    keys.type("1\r");
    keys.type(" \r\x1bq");
    keys.press(0, scan::f1);
    keys.type("y");
    keys.type("9\r");
    keys.type("n");
    EXPECT_EQ(showOptionsMenu(console, settings), OptionsResult::backToMainMenu);
    EXPECT_EQ(params(), "-devparm -fast -fast");
}

// "05" is unknown here although the level menu takes it, so a leading zero is not ignored. No Y or
// N is scripted, which means an unknown entry goes straight back to the menu without the question.
TEST_F(Editors, UnknownOptionEntriesRedrawAndAddNothing) {
    for (const char* entry : {"0", "15", "abc", "05", "", "1 4"}) keys.type(std::string(entry) + "\r");
    keys.type("14\r");
    EXPECT_EQ(showOptionsMenu(console, settings), OptionsResult::backToMainMenu);
    EXPECT_EQ(params(), "-devparm");
    EXPECT_EQ(trimmedRow(18), "14");
}

// Wrong keys, Enter among them, are skipped until "4" arrives. The second visit appends " -SKILL
// 5" after the first choice, so both stay in the parameters.
TEST_F(Editors, DifficultyMenuTakesOneToFiveOnly) {
    keys.type("13\r");
    keys.type("06a\x1b\x03\r");
    keys.type("4");
    keys.type("Y13\r5N");
    EXPECT_EQ(showOptionsMenu(console, settings), OptionsResult::backToMainMenu);
    EXPECT_EQ(params(), "-devparm -SKILL 4 -SKILL 5");
}

TEST_F(Editors, EachDifficultyKeyAddsItsSkill) {
    for (const char* key : {"1", "2", "3", "4", "5"}) {
        LaunchSettings fresh;
        keys.type(key);
        chooseDifficulty(console, fresh);
        EXPECT_EQ(str(fresh.params()), std::string("-devparm -SKILL ") + key) << "key " << key;
    }
}

TEST_F(Editors, DifficultyMenuScreen) {
    keys.type("3");
    chooseDifficulty(console, settings);
    EXPECT_EQ(rows(1, 8),
              "Please choose a difficulty level.\n"
              "\n"
              "1) I'm too young to die.\n"
              "2) Hey, not too rough.\n"
              "3) Hurt me plenty.\n"
              "4) Ultra-Violence.\n"
              "5) NIGHTMARE!\n"
              "\n");
    EXPECT_EQ(params(), "-devparm -SKILL 3");
}

// ---- Parameter files

TEST_F(Editors, LoadingLaunchesWithTheFileInPlaceOfTheParameters) {
    // Set only to show that it is missing from the launched command: the file name takes the place
    // of the parameters, and just the warp level is still passed.
    settings.addParameter(" -fast");
    keys.type("11\r");
    // The command gets the name without its outer blanks, while the screen keeps the echo as
    // typed, leading blanks included.
    keys.type("  game.rsp \r");
    EXPECT_EQ(showOptionsMenu(console, settings), OptionsResult::gameLaunched);
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0].tail, "/C DOOM2 @game.rsp -WARP 01");
    EXPECT_EQ(trimmedRow(19), "Please enter the filename of the alternate parameter file you wish");
    EXPECT_EQ(trimmedRow(20), "to load....");
    EXPECT_EQ(trimmedRow(21), "  game.rsp");
}

// An empty name is not refused: the command is run with a bare "@".
TEST_F(Editors, LoadingWithAnEmptyName) {
    settings.setWarpLevel("07");
    keys.type("\r");
    loadParameterFile(console, settings);
    EXPECT_EQ(commands.calls[0].tail, "/C DOOM2 @ -WARP 07");
}

// The file gets the parameters and a line end but no warp level. Option 12 returns to the main
// menu without asking for more parameters, so no "N" is scripted.
TEST_F(Editors, CreatingWritesTheParametersAndConfirms) {
    keys.type("3\rY");
    keys.type("12\r");
    keys.type("params.txt\r");
    pressLater("5");
    EXPECT_EQ(showOptionsMenu(console, settings), OptionsResult::backToMainMenu);
    EXPECT_EQ(files.bytesOf("C:\\PARAMS.TXT"), "-devparm -nomonsters\r\n");
    EXPECT_EQ(params(), "-devparm -nomonsters");
    // The last rows scroll the menu up by two.
    EXPECT_EQ(rows(17, 24),
              "Please enter the path and filename of the alternate parameter file\n"
              "you wish to create...\n"
              "params.txt\n"
              "The file params.txt had been created with these parameters:\n"
              "-warp  -devparm -nomonsters\n"
              "\n"
              "Press a key...\n"
              "\n");
    EXPECT_EQ(str(console.readKey()), "5");
}

// The second call appends and keeps the first line. Settings are cleared after each write, so only
// the second line comes from cleared settings, and it is expected to begin with a blank.
TEST_F(Editors, CreatingTwiceAddsASecondLine) {
    for (int i = 0; i < 2; ++i) {
        keys.type("game.rsp\r");
        pressLater(" ");
        createParameterFile(console, settings);
        settings.clearSettings();
    }
    EXPECT_EQ(files.bytesOf("C:\\GAME.RSP"), "-devparm\r\n -devparm\r\n");
}

TEST_F(Editors, CreatingWithAnEmptyNameEndsWithTheFailureReport) {
    console.moveCursor(18, 1);
    keys.type("\r");
    // The "k" answers "Hit any key", after which the run ends with code 1 instead of returning to
    // the caller.
    keys.pause(50);
    keys.type("k");
    EXPECT_EQ(exitCodeOf([&] { createParameterFile(console, settings); }), 1);
    EXPECT_EQ(trimmedRow(21), "");
    // Only the 54 characters up to the address are compared, so the address itself may change
    // freely.
    EXPECT_EQ(trimmedRow(22).substr(0, 54), "Bad file name or number in module PORTALIX at address ");
    EXPECT_EQ(trimmedRow(23), "");
    EXPECT_EQ(trimmedRow(24), "Hit any key to return to system");
}

} // namespace
