// The command's terminal has the modes a new terminal has: what it reads
// is shown and edited as it is typed, and what it changes is its own.
#include "tests/unit/command_run_fixture.h"

namespace {

using namespace command_run;

class CommandModesTest : public CommandRunFixture {};

TEST_F(CommandModesTest, ALineTheCommandReadsIsShownAndEditedAsItIsTyped) {
    typeWhenShown("Name?", "dooz");
    typeWhenShown("Name? dooz", "\x7fm");
    typeWhenShown("Name? doom", "\r");
    ASSERT_EQ(run("printf 'Name? '; read line; printf '<%s>' \"$line\""), CommandStart::started);
    ASSERT_TRUE(allTyped());
    EXPECT_EQ(rowOf(atTyping.back(), 1), "Name? doom");
    EXPECT_EQ(rowOf(screen, 1), "Name? doom");
    EXPECT_EQ(rowOf(screen, 2), "<doom>");
    EXPECT_TRUE(unread.empty()) << describe(unread);
}

TEST_F(CommandModesTest, ACommandTurnsTheEchoOffForItself) {
    typeWhenShown("Secret?", "xyzzy\r");
    ASSERT_EQ(run("stty -echo; printf 'Secret? '; read line; stty echo; printf '<%s>' \"$line\""),
              CommandStart::started);
    EXPECT_EQ(rowOf(screen, 1), "Secret? <xyzzy>");
}

// Keys typed ahead are shown as they reach the terminal, as in any
// terminal, and those the command leaves come back all the same.
TEST_F(CommandModesTest, KeysTypedAheadAreShownAndThoseLeftComeBack) {
    ASSERT_EQ(run("read line; printf '<%s>' \"$line\"", keysOf("go\rlater")), CommandStart::started);
    EXPECT_EQ(rowOf(screen, 1), "go");
    EXPECT_EQ(rowOf(screen, 2), "later<go>");
    EXPECT_EQ(describe(unread), describe(keysOf("later")));
}

} // namespace
