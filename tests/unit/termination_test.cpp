// The ends of a run: the failure report byte for byte, on the screen and
// redirected, the exit prompt and its key, the end after a break, and the
// normal end with the console given back.
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

// Drives a failure, a break or a normal end through exitCodeOf, which yields the exit code, and
// then inspects what the end left behind in the fakes. The steps of a test share those fakes:
// process holds the redirection flags, the redirected output and the place where the console was
// given back, keys supplies timed key presses, and console holds the screen. Redirection, screen
// contents and keys therefore have to be set up before the end is raised. Failures and breaks end
// with 1, a normal end with 0.
const FailureSite site{0xBEEF, 0x0A0F};

// The redirected form has a carriage return and line feed both before and behind the sentence. The
// default location is the shared site as two four-digit hexadecimal numbers, so 0x0A0F keeps its
// leading zero.
std::string reportOf(const std::string& failure, const std::string& location = "BEEF:0A0F") {
    return "\r\n" + failure + " in module PORTALIX at address " + location + "\r\n";
}

class Termination : public ConsoleTest {
protected:
    // Rows and columns count from 1. Attributes are compared as well as characters, so a cell that
    // only changed colour makes the screens differ.
    bool screenIs(const Screen& expected) const {
        for (uint8_t r = 1; r <= Screen::rows; ++r)
            for (uint8_t c = 1; c <= Screen::columns; ++c) {
                const Cell a = console.screen().cell(r, c);
                const Cell b = expected.cell(r, c);
                if (a.character != b.character || a.attribute != b.attribute) return false;
            }
        return true;
    }
};

TEST_F(Termination, RedirectedReportIsExactBytesWithNoPrompt) {
    struct Case {
        Failure failure;
        FailureSite site;
        std::string bytes;
    };
    // The sites exercise the address format: 0xabcd comes out in capitals as ABCD, 1 is filled up
    // to 0001, and zero still takes four digits.
    const Case cases[] = {
        {Failure::badFileNameOrNumber, site, reportOf("Bad file name or number")},
        {Failure::illegalFunctionCall, {0, 0}, reportOf("Illegal function call", "0000:0000")},
        {Failure::outOfMemory, {0xFFFF, 0xabcd}, reportOf("Out of memory", "FFFF:ABCD")},
        {Failure::pathFileAccessError, {0x00A0, 1}, reportOf("Path/File access error", "00A0:0001")},
    };
    process.stdoutRedirected = true;
    console.clearScreen();
    console.printLine("on the screen");
    const Screen before = console.screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        process.standardOutput.clear();
        // The fake keeps its state from one case to the next. Without this reset the check below
        // would pass on the restore of the previous case.
        process.restored = false;
        EXPECT_EQ(exitCodeOf([&] { raiseFailure(c.failure, c.site); }), 1);
        EXPECT_EQ(process.standardOutput, c.bytes);
        EXPECT_TRUE(process.restored);
        // The one printed line left the cursor at the start of row 2, and a report that goes to
        // the stream must not move it.
        EXPECT_EQ(process.restoredAt, (Position{2, 1}));
    }
    EXPECT_TRUE(screenIs(before));
}

TEST_F(Termination, EveryFailureNumberHasItsText) {
    const std::pair<int, std::string> table[] = {
        {5, "Illegal function call"},
        {7, "Out of memory"},
        {14, "Out of string space"},
        {25, "Device fault"},
        {52, "Bad file name or number"},
        {57, "Device I/O error"},
        {61, "Disk full"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {72, "Disk-media error"},
        {75, "Path/File access error"},
        {76, "Path not found"},
    };
    // The casts tie the enumerators to these numbers, so renumbering a failure breaks the test
    // even if its text stays the same.
    for (const auto& [number, failureName] : table) {
        EXPECT_EQ(std::string(failureText(static_cast<Failure>(number))), failureName) << number;
    }
}

TEST_F(Termination, ReportOnTheScreenThenThePromptAndOneKey) {
    console.setColors(14, 4);
    console.clearScreen();
    console.printLine("Name of the file to create?");
    // The colours change after the screen was cleared, so a report written in the current colours
    // would leave 0x07 cells. The check below expects 0x4E throughout: background 4 times 16 plus
    // foreground 14.
    console.setColors(7, 0);
    keys.pause(100);
    keys.press('k');
    EXPECT_EQ(exitCodeOf([&] { raiseFailure(Failure::badFileNameOrNumber, site); }), 1);
    EXPECT_EQ(rows(1, 7),
              "Name of the file to create?\n"
              "\n"
              "Bad file name or number in module PORTALIX at address BEEF:0A0F\n"
              "\n"
              "Hit any key to return to system\n"
              "\n"
              "\n");
    // Written through the system, the report takes no colour of its own.
    EXPECT_TRUE(rowsHaveAttribute(1, 25, 0x4E));
    EXPECT_EQ(process.standardOutput, "");
    EXPECT_TRUE(process.restored);
    // The printed line takes row 1, the report a blank row 2 and its text on row 3, and the prompt
    // follows a blank row on row 5. Its own line end leaves the cursor on row 6.
    EXPECT_EQ(process.restoredAt, (Position{6, 1}));
    EXPECT_TRUE(keys.empty());
}

TEST_F(Termination, KeysTypedBeforeThePromptsWaitDoNotEndIt) {
    // Two kinds of early keys must be dropped: "12", already moved into the keyboard buffer, and
    // "ab", still waiting as events. Only a key that arrives during the wait may end it.
    keys.type("12");
    console.keyboard().collectTyped(); // in the keyboard buffer already
    keys.type("ab");                   // typed while the report is written
    keys.pause(50);
    keys.modifier(); // Shift alone delivers nothing
    keys.pause(50);
    keys.press('k');
    keys.press('m');
    EXPECT_EQ(exitCodeOf([&] { raiseFailure(Failure::diskFull, site); }), 1);
    EXPECT_EQ(console.keyboard().count(), 0u);
    // The two pauses of 50 ms add up to the arrival of 'k'. A smaller sum would mean that an early
    // key or the modifier had ended the wait.
    EXPECT_EQ(clock.elapsed_ms, 100);
    KeyEvent left{};
    ASSERT_TRUE(keys.nextEvent(left, 0));
    EXPECT_EQ(left.key.charCode, 'm'); // one key ends the prompt, the next stays unread
    EXPECT_TRUE(keys.empty());
}

TEST_F(Termination, NoPromptWhenEitherStreamIsRedirected) {
    struct Case {
        bool input;
        bool output;
        std::string screen;
        std::string written;
    };
    // With only the input redirected the report still goes to the screen, with plain line ends and
    // no bytes in the stream. As soon as the output is redirected, the screen stays blank.
    const Case cases[] = {
        {true, false, "\nDisk full in module PORTALIX at address BEEF:0A0F\n\n", ""},
        {false, true, "\n\n\n", reportOf("Disk full")},
        {true, true, "\n\n\n", reportOf("Disk full")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        console.clearScreen();
        process.standardOutput.clear();
        process.stdinRedirected = c.input;
        process.stdoutRedirected = c.output;
        EXPECT_EQ(exitCodeOf([&] { raiseFailure(Failure::diskFull, site); }), 1);
        EXPECT_EQ(rows(1, 3), c.screen);
        EXPECT_EQ(process.standardOutput, c.written);
        EXPECT_TRUE(process.restored);
    }
}

TEST_F(Termination, ReportAtTheFootScrollsTheWholeScreen) {
    // Redirected input leaves out the prompt, whose extra lines would scroll the screen further
    // and spoil the row numbers below.
    process.stdinRedirected = true;
    console.clearScreen();
    console.printLine("first");
    console.moveCursor(24, 1);
    console.printText("foot");
    EXPECT_EQ(exitCodeOf([&] { raiseFailure(Failure::diskNotReady, site); }), 1);
    // The report's first line end moves from row 24 to 25, and the one behind its text scrolls by
    // one row. So "first" leaves the top, "foot" goes from 24 to 23 and the report from 25 to 24.
    EXPECT_EQ(trimmedRow(1), "");
    EXPECT_EQ(trimmedRow(23), "foot");
    EXPECT_EQ(trimmedRow(24), "Disk not ready in module PORTALIX at address BEEF:0A0F");
    EXPECT_EQ(trimmedRow(25), "");
    EXPECT_EQ(process.restoredAt, (Position{25, 1}));
}

TEST_F(Termination, ReportOfOutOfStringSpaceNeedsNoStringSpace) {
    std::vector<Text> held;
    const size_t freeAtStart = stringSpaceFree();
    console.clearScreen();
    keys.pause(10);
    keys.press('k');
    // The texts are held outside the lambda, so the string space is still full while the report is
    // written. The report must therefore not build its sentence from texts of its own.
    const uint8_t code = exitCodeOf([&] {
        for (;;) held.push_back(text(std::string(1000, 'x')));
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(trimmedRow(2).substr(0, 50), "Out of string space in module PORTALIX at address ");
    // The failure arises inside the string space, so its address is not the site of this file and
    // only its length is checked: 50 characters up to the address plus 9 for the form 0000:0000.
    EXPECT_EQ(trimmedRow(2).size(), 59u);
    EXPECT_EQ(trimmedRow(4), "Hit any key to return to system");
    EXPECT_TRUE(keys.empty());
    held.clear();
    EXPECT_EQ(stringSpaceFree(), freeAtStart);
}

TEST_F(Termination, BreakStandsRightBehindTheTypedText) {
    console.clearScreen();
    console.moveCursor(3, 1);
    console.printText("Name? doom");
    keys.type("xy");
    console.keyboard().collectTyped();
    keys.type("z");
    keys.pause(20);
    keys.press(13, 0x1C);
    EXPECT_EQ(exitCodeOf([&] { console.endOnBreak(); }), 1);
    // Unlike a failure report, the word gets no line end in front of it, and the prompt follows on
    // the very next row with no blank one between.
    EXPECT_EQ(rows(3, 5),
              "Name? doom*Break*\n"
              "Hit any key to return to system\n"
              "\n");
    // The buffered "xy" and the waiting "z" are both discarded, and the key after the pause is the
    // one that ends the prompt.
    EXPECT_EQ(console.keyboard().count(), 0u);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(process.restoredAt, (Position{5, 1}));
}

TEST_F(Termination, RedirectedBreakWritesOnlyTheWord) {
    process.stdoutRedirected = true;
    console.clearScreen();
    EXPECT_EQ(exitCodeOf([&] { console.endOnBreak(); }), 1);
    // No line end stands on either side of the word, and the stream carries no prompt.
    EXPECT_EQ(process.standardOutput, "*Break*");
    EXPECT_EQ(rows(1, 2), "\n\n");
    EXPECT_TRUE(process.restored);
}

TEST_F(Termination, NormalEndLeavesTheScreenAndGivesTheConsoleBack) {
    struct Case {
        std::string last;
        bool line;
        Position cursor;
    };
    // The blank line and "Bye." fill rows 1 and 2, so the last text stands on row 3. With a line
    // end the cursor goes on to row 4, while 80 characters without one fill row 3 and must not
    // wrap or scroll.
    const Case cases[] = {
        {"Thanks for using Portalix!", true, {4, 1}},
        {std::string(80, '='), false, {3, 80}}, // the pending column shows on the last cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        console.setColors(7, 0);
        console.clearScreen();
        console.printLine("");
        console.printLine("Bye.");
        if (c.line) console.printLine(text(c.last));
        else console.printText(text(c.last));
        const Screen before = console.screen();
        process.restored = false;
        EXPECT_EQ(exitCodeOf([&] { console.endProgram(); }), 0);
        EXPECT_TRUE(screenIs(before));
        EXPECT_TRUE(process.restored);
        EXPECT_EQ(process.restoredAt, c.cursor);
        EXPECT_EQ(process.standardOutput, "");
        EXPECT_TRUE(screenIs(display.shown)); // the last screen was shown before the end
    }
}

} // namespace
