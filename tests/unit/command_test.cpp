// Handing a command line to the interpreter: the length limit, the tail,
// the interpreter's path and the print position afterwards.
#include "fake_platform.h"

namespace {

// Tests script the fake platform, call console.runCommand and then read back what the fake
// interpreter recorded, the screen and the print position. A non-empty text goes out behind "/C "
// to the interpreter named by COMSPEC, or to C:\COMMAND.COM when that is not set. A text that is
// too long or a failed start ends with exit code 1.
class RunCommand : public ConsoleTest {};

TEST_F(RunCommand, HandsTheTextBehindTheSwitchToTheDefaultInterpreter) {
    console.runCommand("DOOM2 -devparm -WARP 01");
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0].interpreter, "C:\\COMMAND.COM");
    EXPECT_EQ(commands.calls[0].tail, "/C DOOM2 -devparm -WARP 01");
}

// Variable names are matched by case, so the lower-case entry leaves the default in force. An
// empty text gives an empty tail, without "/C ".
TEST_F(RunCommand, ComspecIsLookedUpAtEachCall) {
    environment.variables["comspec"] = "/lower/case/is/not/it";
    console.runCommand("A");
    environment.variables["COMSPEC"] = "/bin/recorder";
    console.runCommand("");
    ASSERT_EQ(commands.calls.size(), 2u);
    EXPECT_EQ(commands.calls[0].interpreter, "C:\\COMMAND.COM");
    EXPECT_EQ(commands.calls[1].interpreter, "/bin/recorder");
    EXPECT_EQ(commands.calls[1].tail, "");
}

// The switch counts towards the limit: "/C " plus 124 characters makes 127, while 125 makes 128
// and is refused before the interpreter is called.
TEST_F(RunCommand, RunsATextOf124AndRefuses125) {
    console.runCommand(text(std::string(124, 'x')));
    EXPECT_EQ(commands.calls.size(), 1u);
    keys.pause(100);
    keys.press('k');
    EXPECT_EQ(exitCodeOf([&] { console.runCommand(text(std::string(125, 'x'))); }), 1);
    EXPECT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(row(2).find("Illegal function call in module PORTALIX at address "), 0u);
}

// The command sees all three keys but takes only "1"; the rest must come back ahead of the later
// "4".
TEST_F(RunCommand, TypedAheadKeysGoToTheCommandAndThoseItLeavesComeBack) {
    keys.type("123");
    commands.keysRead = 1;
    console.runCommand("X");
    EXPECT_EQ(commands.calls[0].typedAhead, (std::vector<uint8_t>{'1', '2', '3'}));
    keys.pause(10);
    keys.type("4");
    for (const char* expected : {"2", "3", "4"}) EXPECT_EQ(str(console.readKey()), expected);
}

TEST_F(RunCommand, PrintPositionFollowsTheCursorTheCommandLeft) {
    console.moveCursor(5, 10);
    commands.output = "hello";
    console.runCommand("X");
    EXPECT_EQ(trimmedRow(5), "         hello");
    EXPECT_EQ(position(), (Position{5, 15}));
    EXPECT_EQ(display.lastCursor.shape, CursorShape::underline);
}

// The column is not kept: a cursor left at (25, 7) becomes (24, 1).
TEST_F(RunCommand, BottomRowIsScrolledIntoTheViewport) {
    commands.output = "bottom";
    commands.leaveCursorAt = Position{25, 7};
    console.moveCursor(25, 1);
    console.runCommand("X");
    EXPECT_EQ(trimmedRow(25), "bottom");
    EXPECT_EQ(position(), (Position{24, 1}));
}

TEST_F(RunCommand, StartFailuresBecomeFailures) {
    struct Case {
        CommandStart start;
        const char* report;
    };
    for (const Case& c : {Case{CommandStart::cannotStart, "Illegal function call"},
                          Case{CommandStart::outOfMemory, "Out of memory"}}) {
        commands.result = c.start;
        process.stdoutRedirected = true;
        // Emptied per case, or the first report would still be found in the second round.
        process.standardOutput.clear();
        EXPECT_EQ(exitCodeOf([&] { console.runCommand("X"); }), 1);
        EXPECT_EQ(process.standardOutput.substr(0, 2), "\r\n");
        EXPECT_NE(process.standardOutput.find(c.report), std::string::npos);
    }
}

} // namespace
