// The run from the welcome screen through the main menu to the end.
#include "launcher/program_flow.h"
#include "settings/launch.h"

#include "fake_platform.h"

namespace {

// Plays scripted keys to runPortalix or launchGame and checks the screen, the cursor, the commands
// started and the way the run stopped. The script must be complete before the run begins, because
// a key wait that finds nothing more ends it as waitingForKey. Many tests use that on purpose to
// look at a screen that is still waiting. Keys that end a wait can stay queued for the menu, so
// the timing and order of the script decide what the menu reads. The later tests skip the screens
// and call launchGame with settings of their own, to reach the length limit of the command line.
const std::string face(1, '\x02');

class ProgramFlow : public ConsoleTest {
protected:
    // Runs until the run ends or waits for a key the script lacks.
    RunStop run() {
        // The result tells three endings apart: an exit with its code, a wait without a key, and a
        // plain return to the caller.
        return stopOf([this] { runPortalix(console); });
    }
    // Past the welcome screen with a key in the second wait.
    void leaveWelcomeWith(const std::string& keysTyped) {
        // 1500 ms lies beyond the timed first wait, so the key falls into the second one. That key
        // is not used up: the same "1" or "3" that ends the welcome screen is then read by the
        // menu as its choice.
        keys.pause(1500);
        keys.type(keysTyped);
    }
    // Rows and columns count from 1. The high digit of an attribute is the background and the low
    // one the text colour, so 0x4E is yellow on red.
    uint8_t attributeAt(uint8_t r, uint8_t c) const { return console.screen().cell(r, c).attribute; }
};

TEST_F(ProgramFlow, WelcomeScreenTextsAndColours) {
    EXPECT_EQ(run(), waitingForKey); // no key at all: the second wait has none
    // 25 blanks put the first face in column 26. After one blank the 20 characters of the greeting
    // fill columns 28 to 47, and two more blanks put the second face in column 50; the colour
    // checks below use these columns.
    EXPECT_EQ(rows(1, 17), std::string(25, ' ') + face + " Welcome to Portalix!  " + face + "\n" +
                               "\n"
                               "Portalix gathers what a game of DOOM II should start with: the level to warp to,\n"
                               "add-on PWAD files, game options and a skill level, all from a few simple menus.\n"
                               "\n"
                               "When everything is set, choose Run: the game starts through the command\n"
                               "interpreter with the parameters collected so far. Option 5 can also write them\n"
                               "into a parameter file for later, or start the game with a file written before.\n"
                               "Nothing is kept between runs: every start of Portalix begins afresh.\n"
                               "\n\n"
                               "Press a key to get on with it.\n"
                               "\n\n\n"
                               "P.S. Keep your PWAD files in this directory, and have fun!\n"
                               "\n");
    EXPECT_EQ(attributeAt(1, 26), 0x0E);
    EXPECT_EQ(attributeAt(1, 28), 0x09);
    EXPECT_EQ(attributeAt(1, 47), 0x09);
    EXPECT_EQ(attributeAt(1, 50), 0x0E);
    // This row of text is exactly 80 characters long, so its last comma stands in column 80.
    EXPECT_EQ(attributeAt(3, 80), 0x0D);
    EXPECT_EQ(attributeAt(12, 1), 0x0D);
    EXPECT_EQ(attributeAt(16, 1), 0x0C);
    EXPECT_EQ(attributeAt(20, 1), 0x07); // the background stays black
    EXPECT_GE(clock.elapsed_ms, 900);    // the timed wait ran out first
}

// The 6 would end the run if the menu read it, but the second wait wants a key of its own, so the
// welcome text is still there.
TEST_F(ProgramFlow, KeyInTheFirstSecondEndsOnlyTheTimedWait) {
    keys.pause(300);
    keys.type("6");
    EXPECT_EQ(run(), waitingForKey);
    EXPECT_EQ(trimmedRow(12), "Press a key to get on with it.");
}

// The second key ends the welcome screen, and both stay queued: the main
// menu reads the 6 of the first second first and ends the run.
TEST_F(ProgramFlow, SecondKeyLeavesTheWelcomeScreenAndTheMenuReadsTheFirst) {
    // The 6 comes at 300 ms, inside the timed wait, and the blank 100 ms after it.
    keys.pause(300);
    keys.type("6");
    keys.pause(100);
    keys.type(" ");
    EXPECT_EQ(run(), endedWith(0));
    EXPECT_EQ(trimmedRow(8), "See you in hell, marine.");
}

TEST_F(ProgramFlow, MainMenuInYellowOnRedAndUnknownKeysChangeNothing) {
    // The literal is in two pieces because a hex escape takes in every hex digit that follows: in
    // one piece, "\x03a7" would be a single character. The leading blank also ends the welcome
    // screen.
    leaveWelcomeWith(
        std::string(" \r\x1b\x03"
                    "a7"));
    // A function key has character code 0 and is known by its scan code alone.
    keys.press(0, scan::f1);
    EXPECT_EQ(run(), waitingForKey);
    EXPECT_EQ(rows(1, 8),
              "\n"
              "1) Run DOOM II now.     4) Choose an external PWAD file.\n"
              "2) Warp to a level.     5) Other options.\n"
              "3) Clear all settings.  6) Exit Portalix.\n"
              "\n"
              "Please choose a number. (1 - 6)\n"
              "\n\n");
    EXPECT_TRUE(rowsHaveAttribute(1, 25, 0x4E));
    // The cursor waits under the prompt of row 6, and none of the keys was echoed there.
    EXPECT_EQ(position(), (Position{7, 1}));
    EXPECT_TRUE(commands.calls.empty());
}

TEST_F(ProgramFlow, ModifierKeyEndsTheWaitAndLeavesNothingQueued) {
    // A modifier alone is enough to end the second wait but leaves no character behind, so the
    // menu is drawn and finds nothing to read.
    keys.pause(1500);
    keys.modifier();
    EXPECT_EQ(run(), waitingForKey);
    EXPECT_EQ(trimmedRow(6), "Please choose a number. (1 - 6)");
}

TEST_F(ProgramFlow, LaunchRightAfterStartUp) {
    leaveWelcomeWith("1");
    commands.output = "Development mode ON.";
    commands.leaveCursorAt = Position{8, 1};
    EXPECT_EQ(run(), endedWith(0));
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0].tail, "/C DOOM2 -devparm -WARP 01");
    // The closing lines go on below the game's output, on the red menu.
    EXPECT_EQ(trimmedRow(2), "1) Run DOOM II now.     4) Choose an external PWAD file.");
    EXPECT_EQ(trimmedRow(7), "Development mode ON.");
    EXPECT_EQ(trimmedRow(8), "Thank you for using Portalix v1.0, the DOOM II launcher by the Portalix team.");
    // The closing text has eight rows: begun in row 8 it ends in row 15, and the cursor is handed
    // back in row 16.
    EXPECT_EQ(trimmedRow(15), "See you in hell, marine.");
    EXPECT_EQ(attributeAt(2, 1), 0x4E);
    EXPECT_EQ(attributeAt(8, 1), 0x07);
    EXPECT_EQ(attributeAt(9, 12), 0x07); // the 12 blanks of the thank-you line
    EXPECT_EQ(attributeAt(9, 13), 0x4E);
    EXPECT_TRUE(process.restored);
    EXPECT_EQ(process.restoredAt, (Position{16, 1}));
}

TEST_F(ProgramFlow, ClearThenLaunchHasTwoBlanksAfterTheGame) {
    leaveWelcomeWith("3");
    keys.pause(100);
    // The 1 ends the wait of the "Cleared!" message and is then read by the menu as the choice to
    // run.
    keys.type("1");
    EXPECT_EQ(run(), endedWith(0));
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0].tail, "/C DOOM2  -devparm -WARP 01");
}

TEST_F(ProgramFlow, ClearMessageStandsUnderTheMenu) {
    leaveWelcomeWith("3");
    EXPECT_EQ(run(), waitingForKey);
    EXPECT_EQ(trimmedRow(7), "Cleared! Press a key...");
    EXPECT_EQ(attributeAt(7, 1), 0x4E);
}

TEST_F(ProgramFlow, ExitLeavesTheClosingScreenOnABlackScreen) {
    leaveWelcomeWith("6");
    EXPECT_EQ(run(), endedWith(0));
    EXPECT_TRUE(commands.calls.empty());
    EXPECT_EQ(rows(1, 9),
              "Thank you for using Portalix v1.0, the DOOM II launcher by the Portalix team.\n"
              "\n"
              "We hope you had a good game. Portalix keeps nothing of this run: the next\n"
              "one starts again with -devparm alone, and no level or PWAD chosen.\n"
              "Parameter files you wrote stay on the disk; load them with option 11 of the\n"
              "options menu, and the level of that run is added behind them.\n"
              "Bug reports and ideas are welcome: tell us what you would like to see next.\n"
              "See you in hell, marine.\n"
              "\n");
    // Leaving by 6 clears the red menu away, while after a launch it stays behind the closing
    // lines.
    EXPECT_TRUE(rowsHaveAttribute(1, 25, 0x07));
    EXPECT_EQ(process.restoredAt, (Position{9, 1}));
    EXPECT_TRUE(process.standardOutput.empty());
}

TEST_F(ProgramFlow, TooLongCommandLineEndsWithTheFailureReport) {
    leaveWelcomeWith("1");
    // Lets a key wait on the way to the exit find a key; without one the run could stop as
    // waitingForKey and not with code 1.
    keys.pause(100);
    keys.type("x");
    LaunchSettings settings;
    // One character more than the 124 that the PWAD test below still gets run.
    settings.addParameter(text(std::string(102, 'p'))); // 6 + 110 + 7 + 2 = 125
    EXPECT_EQ(stopOf([&] { launchGame(console, settings); }), endedWith(1));
    EXPECT_TRUE(commands.calls.empty());
    EXPECT_EQ(str(settings.warpLevel()), "01");
}

// "DOOM2 -devparm -FILE " 21, 80 + ".WAD" 84, " " + the second name + ".WAD", " -WARP 01" 9.
LaunchSettings twoPwads(size_t secondLength) {
    // The parts add up to 119 characters plus the second name: 21 + 84 + 1 + 4 + 9. A length of 5
    // gives 124 and a length of 6 gives 125, the two sides of the limit.
    LaunchSettings settings;
    settings.addPwad(text(std::string(80, 'A')));
    settings.addPwad(text(std::string(secondLength, 'B')));
    return settings;
}

TEST_F(ProgramFlow, PwadGroupOf124CharactersIsRun) {
    LaunchSettings settings = twoPwads(5);
    // A launch that works comes back to the caller; only the refused one ends the program from
    // inside launchGame.
    EXPECT_EQ(stopOf([&] { launchGame(console, settings); }), returned);
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0].tail, "/C DOOM2 -devparm -FILE " + std::string(80, 'A') + ".WAD BBBBB.WAD -WARP 01");
    // The 3 is the "/C " for the command interpreter, which does not count towards the 124.
    EXPECT_EQ(commands.calls[0].tail.size(), 3u + 124u);
}

TEST_F(ProgramFlow, PwadGroupOf125CharactersEndsWithTheFailureReport) {
    keys.pause(100);
    keys.type("x");
    LaunchSettings settings = twoPwads(6);
    EXPECT_EQ(stopOf([&] { launchGame(console, settings); }), endedWith(1));
    EXPECT_TRUE(commands.calls.empty());
}

TEST_F(ProgramFlow, LaunchKeepsAChosenLevel) {
    LaunchSettings settings;
    // With no level chosen the command ends in "-WARP 01"; a chosen one must not be replaced by
    // that.
    settings.setWarpLevel("15");
    EXPECT_EQ(stopOf([&] { launchGame(console, settings); }), returned);
    EXPECT_EQ(commands.calls[0].tail, "/C DOOM2 -devparm -WARP 15");
    // Starting the game does not by itself mark the settings as a choice to quit.
    EXPECT_FALSE(settings.quitChosen());
}

} // namespace
