// Of what a command left in its terminal's input, only keys come back:
// the emulator's answers are taken out, whole or the rest of one the
// command read in part, and a key like an answer's last byte stays a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/command/key_readback.h"
#include "tests/unit/command_run_fixture.h"

namespace {

using namespace command_run;

struct Written {
    bool answer = false;
    std::string bytes;
};

std::string keysIn(const std::vector<Written>& written, const std::string& unread, bool enterBecameLineFeed) {
    InputRecord record;
    for (const Written& w : written) {
        if (w.answer) record.noteAnswer(w.bytes.data(), w.bytes.size());
        else record.noteKeys(w.bytes.data(), w.bytes.size());
    }
    return record.keysIn(unread, enterBecameLineFeed);
}

TEST(KeyReadback, OnlyKeysAreLeftOfWhatTheCommandDidNotRead) {
    const Written report{true, "\x1b[10;1R"};
    struct Case {
        const char* name;
        std::vector<Written> written;
        std::string unread;
        bool enterBecameLineFeed;
        std::string keys;
    };
    const Case cases[] = {
        {"3 bytes of an answer read", {{false, "x\r"}, report, {false, "ab"}}, "0;1Rab", false, "ab"},
        {"all but its last byte read", {report}, "R", false, ""},
        {"an answer read whole, then a key like its end", {report, {false, "R"}}, "R", false, "R"},
        {"an answer left whole between keys", {{false, "a"}, report, {false, "b"}}, "a\x1b[10;1Rb", false, "ab"},
        {"Enter became a line feed", {{false, "ab\r"}, report}, "b\n\x1b[10;1R", true, "b\n"},
        {"two answers, the second read in part", {{true, "\x1b[?1;2c"}, {true, "\x1b[3;1R"}}, ";1R", false, ""},
        // The terminal's erase changed the line after the answer: the
        // answer can still be told whole.
        {"a line edited after an answer", {report, {false, "xy\x7fz"}}, "\x1b[10;1Rxz", false, "xz"},
        {"nothing written but keys", {{false, "my\x7f"}}, "m", false, "m"},
    };
    for (const Case& c : cases) EXPECT_EQ(keysIn(c.written, c.unread, c.enterBecameLineFeed), c.keys) << c.name;
}

// Whatever a terminal's input can hold is matched with the newest bytes.
TEST(KeyReadback, TheNewestBytesAreKeptForAFloodOfKeys) {
    InputRecord record;
    const std::string flood(3 * InputRecord::keptBytes, 'k');
    record.noteKeys(flood.data(), flood.size());
    record.noteAnswer("\x1b[1;1R", 6);
    record.noteKeys("z", 1);
    EXPECT_EQ(record.keysIn(std::string(4000, 'k') + ";1Rz", false), std::string(4000, 'k') + "z");
}

class PartAnswerTest : public CommandRunFixture {};

// A command asks where the cursor is and reads 3 bytes of the answer
// "\x1b[10;1R": raw, or in line mode once a line is typed after it.
TEST_F(PartAnswerTest, TheRestOfAnAnswerReadInPartIsNoKey) {
    const std::string request = "printf '\\033[10;1H\\033[6nready'; ";
    const std::string readThree = "dd bs=1 count=3 >/dev/null 2>&1";
    ASSERT_EQ(run("stty raw -echo; " + request + readThree + "; stty sane"), CommandStart::started);
    EXPECT_EQ(describe(unread), "");

    typeWhenShown("ready", "ab\r");
    ASSERT_EQ(run(request + readThree), CommandStart::started);
    EXPECT_TRUE(allTyped());
    EXPECT_EQ(describe(unread), describe(keysOf("ab\r")));
}

} // namespace
