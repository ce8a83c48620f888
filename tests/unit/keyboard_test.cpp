// The keyboard buffer: what readKey delivers and drops, keys typed ahead,
// how long waitKey waits and what ends it, and capitals from toUpper.
#include <string>

#include "fake_platform.h"

namespace {

constexpr int32_t tickMs = 55; // a tick is 54.9 ms: 55 is just over one

class KeyboardTest : public ConsoleTest {
protected:
    Keyboard& keyboard() { return console.keyboard(); }
    std::string readKey() { return str(keyboard().readKey()); }
    // Waits and reports how many ticks went by.
    uint32_t ticksWaited(int32_t seconds) {
        // Counted on the test's own clock, which moves on only as far as the scripted keys and
        // waits push it, so the result is exact and takes no real time.
        const uint32_t start = clock.ticks();
        keyboard().waitKey(seconds);
        return clock.ticks() - start;
    }
};

// On a PC such a key is often read as 0 and then its scan code; here there is only the 0. The
// pause before "z" proves it: a second code would be delivered at once, but the next read has to
// wait the full 100 ms.
TEST_F(KeyboardTest, KeysWithoutACharacterAreOneCodeZero) {
    struct Case {
        const char* key;
        uint8_t scanCode;
    };
    const Case cases[] = {
        {"F1", scan::f1},
        {"Up", scan::up},
        {"Del", scan::del},
        {"F12", scan::f12},
        {"Alt-F12", scan::altF12},
        {"Shift-F1", scan::shiftF1},
        {"Alt-Q", 0x10},
        {"Alt-M", 0x32},
        {"Alt-1", scan::alt1},
        {"Alt-=", scan::altEquals},
        {"Shift-Tab", scan::tab},
        {"Ctrl-PgUp", scan::ctrlPageUp},
        {"Ctrl-Left", scan::ctrlLeft},
        {"Ctrl-Break", scan::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        keys.press(0, c.scanCode);
        keys.pause(100);
        keys.press('z');
        // Built by count, because the literal "\0" would turn into an empty string.
        EXPECT_EQ(readKey(), std::string(1, '\0'));
        const int64_t before = clock.elapsed_ms;
        EXPECT_EQ(readKey(), "z"); // no second code: this one waited for a new key
        EXPECT_EQ(clock.elapsed_ms - before, 100);
    }
}

TEST_F(KeyboardTest, KeysWithACharacterAreThatCode) {
    const uint8_t codes[] = {'1', 'y', 13, 27, 8, 9, 3, 1, 26, 130, 255};
    // All have the same scan code on purpose: when there is a character, the scan code plays no
    // part.
    for (uint8_t code : codes) keys.press(code, 0x2E);
    for (uint8_t code : codes) EXPECT_EQ(readKey(), std::string(1, static_cast<char>(code)));
}

TEST_F(KeyboardTest, KeysThatDeliverNothingAreDropped) {
    struct Case {
        const char* key;
        uint8_t scanCode;
    };
    const Case cases[] = {
        {"Alt-Enter", scan::enter},
        {"Alt-Backspace", scan::backspace},
        {"Ctrl-Up", scan::ctrlUp},
        {"Ctrl-Down", scan::ctrlDown},
        {"Ctrl-Ins", scan::ctrlInsert},
        {"Ctrl-Del", scan::ctrlDel},
        {"Alt-[", 0x1A},
        {"Alt-;", 0x27},
        {"Alt-,", 0x33},
        {"Ctrl-PrtSc", 0x72},
        {"keypad 5", 0x4C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The dropped key comes twice, once at the start and once after a wait, with a modifier
        // between them. One readKey has to pass over all of it, and the source must be used up
        // afterwards.
        keys.press(0, c.scanCode);
        keys.modifier();
        keys.pause(10);
        keys.press(0, c.scanCode);
        keys.press('z');
        EXPECT_EQ(readKey(), "z");
        EXPECT_TRUE(keys.empty());
    }
}

TEST_F(KeyboardTest, TypedAheadKeysComeInOrderAtOnce) {
    keys.type("12");
    keys.pause(500);
    keys.type("3");
    EXPECT_EQ(readKey(), "1");
    EXPECT_EQ(readKey(), "2");
    EXPECT_EQ(clock.elapsed_ms, 0);
    EXPECT_EQ(readKey(), "3");
    EXPECT_EQ(clock.elapsed_ms, 500);
    // The fake throws when a wait outlasts the scripted keys; a real keyboard would leave readKey
    // waiting.
    EXPECT_THROW(readKey(), OutOfKeys); // nothing left: readKey keeps waiting
}

// More keys in one burst than the buffer holds (a pasted line): the ones
// that do not fit wait at the source and none is lost.
TEST_F(KeyboardTest, ABurstLongerThanTheBufferLosesNoKey) {
    std::string burst;
    // The letters run through the alphabet so that a lost or swapped key shows up as a break in
    // the row. With the Enter there are 45 keys too many for the buffer.
    for (int i = 0; i < Keyboard::capacity + 44; ++i) burst += static_cast<char>('a' + i % 26);
    burst += '\r';
    keys.type(burst);
    std::string read;
    for (size_t i = 0; i < burst.size(); ++i) read += readKey();
    EXPECT_EQ(read, burst);
    EXPECT_EQ(clock.elapsed_ms, 0);
}

TEST_F(KeyboardTest, ReadKeyNeitherPrintsNorMoves) {
    console.moveCursor(7, 12);
    keys.type("x");
    EXPECT_EQ(str(console.readKey()), "x");
    EXPECT_EQ(position(), (Position{7, 12}));
    EXPECT_EQ(rows(1, 25), std::string(25, '\n'));
    // Waiting for a single key must not leave a visible cursor behind.
    EXPECT_EQ(display.lastCursor.shape, CursorShape::hidden);
}

TEST_F(KeyboardTest, CountdownTicks) {
    struct Case {
        int32_t seconds;
        uint32_t ticks;
    };
    // The ticks are seconds times 18.2, rounded to the nearest: 3 gives 54.6 and so 55, while 2
    // gives 36.4 and so 36. From 131072 on, and for zero and below, the result is 0, which waitKey
    // takes as no countdown.
    const Case cases[] = {
        {1, 18},           {2, 36}, {3, 55}, {4, 73},     {5, 91},        {10, 182},
        {131071, 2385492}, {0, 0},  {-1, 0}, {131072, 0}, {INT32_MIN, 0}, {INT32_MAX, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(countdownTicks(c.seconds), c.ticks) << c.seconds;
}

TEST_F(KeyboardTest, TimedWaitRunsOutAfterItsTicks) {
    EXPECT_EQ(ticksWaited(1), 18u);
    // Eighteen ticks passing does not mean eighteen full tick lengths: the first one may be partly
    // over when the wait begins. The time therefore lies between 17 and 18 lengths, about 933 to
    // 988 ms.
    EXPECT_GE(clock.elapsed_ms, 17 * tickMs - 17); // 17 whole ticks at least
    EXPECT_LE(clock.elapsed_ms, 18 * tickMs);

    // Called late in a tick, the wait is shorter: the countdown starts at
    // the next tick.
    clock.elapsed_ms += 40;
    const int64_t start = clock.elapsed_ms;
    EXPECT_EQ(ticksWaited(1), 18u);
    EXPECT_GE(clock.elapsed_ms - start, 17 * 549 / 10);
    EXPECT_LT(clock.elapsed_ms - start, 18 * 549 / 10);

    EXPECT_EQ(ticksWaited(3), 55u);
    // Running out leaves nothing in the buffer that a later readKey could take for a key.
    EXPECT_EQ(keyboard().count(), 0u);
}

TEST_F(KeyboardTest, AKeyEndsTheTimedWaitAndStaysQueued) {
    keys.pause(200);
    keys.press('q');
    // Later than the countdown of 55 ticks, about 3 seconds, so a wait that missed the key would
    // end at another time than 200 ms.
    keys.pause(5000);
    keyboard().waitKey(3);
    EXPECT_EQ(clock.elapsed_ms, 200);
    EXPECT_EQ(readKey(), "q");
}

TEST_F(KeyboardTest, SecondWaitNeedsAKeyOfItsOwn) {
    keys.pause(300);
    keys.press('a');
    keys.pause(2000);
    keys.press('b');
    keyboard().waitKey(1);
    EXPECT_EQ(clock.elapsed_ms, 300);
    // The "a" is still queued and must not end this wait; only the arrival of "b" does, 2000 ms
    // later.
    keyboard().waitKey(0);
    EXPECT_EQ(clock.elapsed_ms, 2300);
    EXPECT_EQ(keyboard().count(), 2u);
    EXPECT_EQ(readKey(), "a");
    EXPECT_EQ(readKey(), "b");
}

TEST_F(KeyboardTest, QueuedKeysDoNotEndAWaitAndAModifierAddsNothing) {
    keys.type("5");
    keys.pause(60000);
    // A modifier ends the wait as a key would, but it leaves the count at the one key typed
    // before.
    keys.modifier();
    keyboard().waitKey(0);
    EXPECT_EQ(clock.elapsed_ms, 60000);
    EXPECT_EQ(keyboard().count(), 1u);
    EXPECT_EQ(readKey(), "5");
    EXPECT_THROW(readKey(), OutOfKeys);
}

TEST_F(KeyboardTest, KeyEndingAWaitQueuesBehindTheOthers) {
    keys.type("5");
    keys.pause(10);
    keys.press(0, scan::f1);
    keyboard().waitKey(0);
    EXPECT_EQ(readKey(), "5");
    EXPECT_EQ(readKey(), std::string(1, '\0'));
}

TEST_F(KeyboardTest, WaitsWithNoCountdownLastUntilAKey) {
    for (int32_t seconds : {0, -1, 131072}) {
        SCOPED_TRACE(seconds);
        const int64_t start = clock.elapsed_ms;
        // Longer than a day, so a hidden limit or a count that starts anew at midnight would end
        // the wait early. The modifier ends it without filling the buffer, which keeps the rounds
        // independent.
        keys.pause(100000000);
        keys.modifier();
        keyboard().waitKey(seconds);
        EXPECT_EQ(clock.elapsed_ms - start, 100000000);
    }
    EXPECT_EQ(keyboard().count(), 0u);
}

TEST_F(KeyboardTest, ToUpperChangesOnlyTheSmallLetters) {
    struct Case {
        std::string from;
        std::string to;
    };
    // The fourth case holds the neighbours of both alphabets, which catch a range that is one too
    // wide. Codes above 127 stay as they are, even accented small letters.
    const Case cases[] = {
        {"/d", "/D"},
        {"n", "N"},
        {"doom2.wad", "DOOM2.WAD"},
        {"`az{@AZ[", "`AZ{@AZ["},
        {"\x82\xA0\xE1z", "\x82\xA0\xE1Z"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const Text original = text(c.from);
        EXPECT_EQ(str(toUpper(original)), c.to);
        // The result is a new text, so the caller's own must come through unchanged.
        EXPECT_EQ(str(original), c.from);
    }
}

} // namespace
