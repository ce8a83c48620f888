// readLine on the console: where the prompt and the echo stand, wrapping
// and scrolling, blanking, the cursor while waiting, "Redo from start",
// the end through Ctrl-C and Ctrl-Break, and keys typed ahead.
#include "fake_platform.h"

namespace {

class ReadLine : public ConsoleTest {
protected:
    std::string readLine(const char* prompt = "") { return str(console.readLine(prompt)); }
    // The keys of the exit prompt after a break: a key pressed once the
    // keys typed so far have been thrown away.
    void keyForTheExitPrompt() {
        keys.pause(100);
        keys.press('k');
    }
};

TEST_F(ReadLine, ReturnsTheOneValueTyped) {
    const std::pair<std::string, std::string> cases[] = {
        {"  abc  \r", "abc"}, {"a b\r", "a b"}, {"\r", ""}, {"\"a,b\"\r", "a,b"}, {"\"ab\r", "ab"},
    };
    for (const auto& [typed, value] : cases) {
        keys.type(typed);
        EXPECT_EQ(readLine(), value) << typed;
    }
    EXPECT_EQ(trimmedRow(1), "  abc");
    EXPECT_EQ(trimmedRow(3), "");
    EXPECT_EQ(position(), (Position{6, 1}));
}

TEST_F(ReadLine, TypingStartsRightBehindThePrompt) {
    console.moveCursor(15, 36);
    keys.type("12\r");
    EXPECT_EQ(readLine("Please enter a number: "), "12");
    EXPECT_EQ(trimmedRow(15), std::string(35, ' ') + "Please enter a number: 12");
    EXPECT_EQ(console.screen().cell(15, 59).character, '1');
    EXPECT_EQ(position(), (Position{16, 1}));
}

TEST_F(ReadLine, RedoFromStartAsksAgainAtColumnOne) {
    console.moveCursor(15, 36);
    keys.type("1,2\r\"7\"x\r7\r");
    EXPECT_EQ(readLine("Please enter a number: "), "7");
    EXPECT_EQ(rows(15, 21), std::string(35, ' ') +
                                "Please enter a number: 1,2\n"
                                "\n"
                                "Redo from start\n"
                                "Please enter a number: \"7\"x\n"
                                "\n"
                                "Redo from start\n"
                                "Please enter a number: 7\n");
    EXPECT_EQ(position(), (Position{22, 1}));
}

TEST_F(ReadLine, PromptIsWrittenWithoutTheFitRule) {
    console.moveCursor(1, 78);
    keys.type("x\r");
    readLine("abcde");
    EXPECT_EQ(row(1).substr(77), "abc");
    EXPECT_EQ(trimmedRow(2), "dex");

    // A prompt that ends in column 80 leaves the typing to the next row.
    console.moveCursor(5, 76);
    keys.type("ab\r");
    readLine("12345");
    EXPECT_EQ(row(5).substr(75), "12345");
    EXPECT_EQ(trimmedRow(6), "ab");
    EXPECT_EQ(position(), (Position{7, 1}));
}

TEST_F(ReadLine, CursorIsShownInTheShapeOfTheModeOnlyWhileWaiting) {
    keys.type("abc");
    keys.press(0, scan::left);
    EXPECT_THROW(readLine(">"), OutOfKeys);
    EXPECT_EQ(display.lastCursor.shape, CursorShape::underline);
    EXPECT_EQ(display.lastCursor.position, (Position{1, 4}));
    EXPECT_EQ(display.shown.cell(1, 4).character, 'c');

    console.moveCursor(3, 10);
    keys.press(0, scan::insert);
    EXPECT_THROW(readLine(), OutOfKeys);
    EXPECT_EQ(display.lastCursor.shape, CursorShape::lowerHalf);
    EXPECT_EQ(display.lastCursor.position, (Position{3, 10}));

    keys.type("\r");
    readLine();
    EXPECT_EQ(display.lastCursor.shape, CursorShape::hidden);
}

TEST_F(ReadLine, TextGoesOnAtColumnOneAfterColumn80) {
    console.moveCursor(1, 71);
    keys.type("abcdefghijklmno");
    EXPECT_THROW(readLine(), OutOfKeys);
    EXPECT_EQ(row(1).substr(70), "abcdefghij");
    EXPECT_EQ(trimmedRow(2), "klmno");
    EXPECT_EQ(display.lastCursor.position, (Position{2, 6}));

    // Enter ends the line on the row the cursor stood on.
    keys.type("\r");
    readLine();
    EXPECT_EQ(position(), (Position{3, 1}));
    console.moveCursor(5, 71);
    keys.type("abcdefghijklmno");
    keys.press(0, scan::home);
    keys.type("\r");
    readLine();
    EXPECT_EQ(position(), (Position{6, 1}));
}

TEST_F(ReadLine, ViewportScrollsAtItsFootAndTheStartMovesUp) {
    console.printText("top");
    console.moveCursor(25, 1);
    console.printText("bottom");
    console.setColors(14, 4);
    console.moveCursor(24, 71);
    keys.type("abcdefghijklmno");
    keys.press(0, scan::home);
    EXPECT_THROW(readLine(), OutOfKeys);
    EXPECT_EQ(trimmedRow(1), "");
    EXPECT_EQ(row(23).substr(70), "abcdefghij");
    EXPECT_EQ(trimmedRow(24), "klmno");
    EXPECT_EQ(trimmedRow(25), "bottom");
    EXPECT_TRUE(rowsHaveAttribute(24, 24, 0x4E));
    EXPECT_EQ(display.lastCursor.position, (Position{23, 71}));

    // Enter on the first row of the text: the line ends there, so the
    // print position lands on the row holding the rest of the text.
    keys.type("\r");
    EXPECT_EQ(readLine(), "");
    EXPECT_EQ(position(), (Position{24, 1}));
}

TEST_F(ReadLine, CellsTheTextNoLongerCoversAreBlanked) {
    console.printText("XXXXXXXXXX");
    console.moveCursor(1, 1);
    console.setColors(14, 4);
    keys.type("abcdef\b\b\r");
    EXPECT_EQ(readLine(), "abcd");
    EXPECT_EQ(trimmedRow(1), "abcd  XXXX");
    EXPECT_EQ(console.screen().cell(1, 6).attribute, 0x4E);
    EXPECT_EQ(console.screen().cell(1, 7).attribute, 0x07);

    console.moveCursor(3, 75);
    keys.type("abcdefghij\x1b\r");
    EXPECT_EQ(readLine(), "");
    EXPECT_EQ(trimmedRow(3), "");
    EXPECT_EQ(trimmedRow(4), "");
    EXPECT_EQ(console.screen().cell(3, 75).attribute, 0x4E);
    EXPECT_EQ(console.screen().cell(4, 4).attribute, 0x4E);
    EXPECT_EQ(console.screen().cell(4, 5).attribute, 0x07);
}

TEST_F(ReadLine, CtrlCPutsBreakBehindTheTypedText) {
    keys.type("abc");
    keys.press(0, scan::home);
    keys.press(3, 0x2E);
    keyForTheExitPrompt();
    exitCodeOf([&] { readLine("? "); });
    EXPECT_EQ(trimmedRow(1), "? abc*Break*");
    EXPECT_EQ(trimmedRow(2), "Hit any key to return to system");
}

TEST_F(ReadLine, CtrlBreakWithOutputRedirectedWritesOnlyBreak) {
    process.stdoutRedirected = true;
    keys.type("ab");
    keys.press(0, scan::none);
    exitCodeOf([&] { readLine(); });
    EXPECT_EQ(process.standardOutput, "*Break*");
    EXPECT_EQ(trimmedRow(1), "ab");
}

TEST_F(ReadLine, KeysTypedAheadAreTheFirstKeysOfTheLine) {
    keys.type("x");
    keys.pause(5);
    keys.type("4");
    keys.type("2\r");
    EXPECT_EQ(str(console.readKey()), "x");
    console.waitKey(0); // ended by the 4, which stays in the keyboard buffer
    EXPECT_EQ(readLine(), "42");
}

TEST_F(ReadLine, UselessKeysBeepAndThe256thCharacterIsRefused) {
    keys.press(0, scan::up);
    keys.press(0, scan::f1);
    keys.press(1, 0x1E);
    keys.type(std::string(200, 'x'));
    keys.pause(10); // the keyboard buffer holds 256 keys at most
    keys.type(std::string(56, 'x') + "\r");
    EXPECT_EQ(readLine(), std::string(255, 'x'));
    EXPECT_EQ(display.beeps, 2);
    EXPECT_EQ(trimmedRow(4), std::string(15, 'x'));
    EXPECT_EQ(position(), (Position{5, 1}));
}

} // namespace
