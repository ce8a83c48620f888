// Which of a command's bytes may go past the terminal emulator: the whole
// plain lines a run of output starts with, and whether what the emulator
// was given leaves it between sequences and in its starting modes. That
// the screen then holds what the emulator would have made of the bytes is
// checked against libvterm in the command runner's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/posix/command/plain_text.h"

namespace {

// The expected number is a count of bytes from the start, line ends included, and it stops before
// the first line that doesn't qualify. In "ok\r\n" followed by a coloured line, the 4 bytes of the
// first line count and nothing after them does.
TEST(PlainLines, OnlyWholeLinesOfPrintableAsciiEndingInCrLfCount) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t plain;
    };
    // A last line without its full CR LF is left out, so "abc\r\nde\r" gives 5 even though the LF
    // might still follow. The NUL case passes its length of 5, since a string made from the bare
    // literal would end at the NUL.
    const Case cases[] = {
        {"nothing", "", 0},
        {"two lines", "abc\r\ndef\r\n", 10},
        {"an empty line", "\r\n", 2},
        {"a line longer than the screen is wide", std::string(200, 'x') + "\r\n", 202},
        {"every printable byte", std::string(" ~!") + "\r\n", 5},
        {"a line cut off after its text", "abc\r\nde", 5},
        {"a line cut off between CR and LF", "abc\r\nde\r", 5},
        {"a line feed alone", "abc\n", 0},
        {"a carriage return alone", "abc\rdef\r\n", 0},
        {"CR CR LF", "abc\r\r\n", 0},
        {"a tab", "a\tb\r\n", 0},
        {"a backspace", "ab\bc\r\n", 0},
        {"a colour", "ok\r\n\x1b[31mred\r\n", 4},
        {"UTF-8", "caf\xc3\xa9\r\n", 0},
        {"DEL", "a\x7f\r\n", 0},
        {"NUL", std::string("a\0b\r\n", 5), 0},
        {"the bell after a line", "done\r\n\x07", 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plainLinesLength(c.bytes.data(), c.bytes.size()), c.plain) << c.name;
    }
}

// After each stream: the emulator is between sequences with no character
// half decoded (plain lines may pass it), and its modes are as they started.
TEST(PlainTextWatch, KnowsWhenTheEmulatorIsBetweenSequencesInItsStartingModes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool atPlainText;
        bool modesChanged;
    };
    // Three pairs of answers occur. Cut-off sequences and characters give false, false: more bytes
    // could still complete them. Where modesChanged is true, atPlainText is false, even when
    // ordinary text follows. That flag covers more than modes: broken UTF-8, DEL and cancel set it
    // too. One parameter can tip the answer, as "\x1b[?25h" leaves it unset but "\x1b[?25;1h" sets
    // it. The ESC 7 and ESC c literals are split because 7 and c would otherwise be read as part
    // of the hex escape.
    const Case cases[] = {
        {"text and line ends", "abc\r\n\tx\b\x07\n", true, false},
        {"colours", "\x1b[1;31;44mred\x1b[0m\x1b[38;5;200m\x1b[38:2:1:2:3m", true, false},
        {"cursor moves and erases", "\x1b[5;10H\x1b[2J\x1b[K\x1b[3A\x1b[12d\x1b[5X\x1b[2L\x1b[3P", true, false},
        {"a cursor position report asked for", "\x1b[6n\x1b[c", true, false},
        {"the cursor hidden and shown", "\x1b[?25l\x1b[?25h", true, false},
        {"a title ended by BEL", "\x1b]0;title \xc3\xa9\x07", true, false},
        {"a title ended by ESC backslash", "\x1b]2;title\x1b\\", true, false},
        {"whole UTF-8 characters", "\xc3\xa9\xe2\x98\xba\xf0\x9f\x98\x80", true, false},
        {"a UTF-8 character cut off where the bytes end", "\xe2\x98", false, false},
        {"a broken character: ASCII after its first bytes", "\xe2\x98x", false, true},
        {"a broken character: a line end after its first byte", "\xe2\r\n", false, true},
        {"a broken character: a new one in its place", "\xe2\xc3\xa9", false, true},
        {"a continuation byte on its own", "a\x98", false, true},
        {"a byte that starts nothing", "\xff", false, true},
        {"a sequence cut off", "\x1b[31", false, false},
        {"an escape cut off", "\x1b", false, false},
        {"a title not ended", "\x1b]0;title", false, false},
        {"a scroll region", "\x1b[5;20r", false, true},
        {"insert mode", "\x1b[4h", false, true},
        {"new-line mode", "\x1b[20h", false, true},
        {"autowrap off", "\x1b[?7l", false, true},
        {"origin mode", "\x1b[?6h", false, true},
        {"the alternate screen", "\x1b[?1049h", false, true},
        {"two private modes at once", "\x1b[?25;1h", false, true},
        {"left and right margins", "\x1b[?69h\x1b[5;60s", false, true},
        {"protected cells", "\x1b[1\"q", false, true},
        {"a cursor shape", "\x1b[4 q", false, true},
        {"the line drawing set", "\x1b(0", false, true},
        {"shift out", "\x0e", false, true},
        {"a double-width row", "\x1b#6", false, true},
        {"the cursor saved",
         "\x1b"
         "7",
         false, true},
        {"a reset",
         "\x1b"
         "c",
         false, true},
        {"a device control string", "\x1bP$q m\x1b\\", false, true},
        {"a line feed inside a sequence", "\x1b[3\n1m", false, true},
        {"an escape inside a title", "\x1b]0;a\x1bxb\x07", false, true},
        {"DEL", "\x7f", false, true},
        {"cancel", "\x18", false, true},
        {"modes stay changed after text", "\x1b[5;20rabc\r\n", false, true},
    };
    for (const Case& c : cases) {
        PlainTextWatch whole;
        whole.follow(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(whole.atPlainText(), c.atPlainText) << c.name;
        EXPECT_EQ(whole.modesChanged(), c.modesChanged) << c.name;
        // A second watch gets the same bytes one per call, so it must carry a half-read sequence
        // or character from call to call. The scroll region "\x1b[5;20r", for example, arrives in
        // 7 calls, and only the last one tells what it is.
        PlainTextWatch byByte;
        for (const char byte : c.bytes) byByte.follow(&byte, 1);
        // Both ways of feeding must agree with the same expected values, since how output is
        // divided into calls must not change the answer. The added words in the message tell which
        // way failed.
        EXPECT_EQ(byByte.atPlainText(), c.atPlainText) << c.name << ", byte by byte";
        EXPECT_EQ(byByte.modesChanged(), c.modesChanged) << c.name << ", byte by byte";
    }
}

} // namespace
