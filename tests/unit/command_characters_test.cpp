// A command speaks its locale's character set: its output is read in it
// and the keys it is given are written in it, and what it leaves unread
// comes back as the keys they were.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/command/command_characters_posix.h"
#include "tests/unit/command_run_fixture.h"

namespace {

using namespace command_run;

class Latin1CommandTest : public CommandRunFixture {};

// An e with an acute accent: 0x82 on the PC, 0xE9 in Latin-1. Typed
// ahead, echoed, read and printed back by the command, and once left
// unread; then typed while it runs, as a Latin-1 terminal sends it.
TEST_F(Latin1CommandTest, AnAccentedLetterGoesInAndComesOutWhole) {
    const KeyPress e{0x82, 0};
    typeWhenShown("e978", "\xe9\r");
    ASSERT_EQ(run("read first; printf '[%s]' \"$first\"; printf '%s' \"$first\" | od -An -tx1 | tr -d ' \\n'; "
                  "read second; printf '[%s]caf\\351' \"$second\"",
                  {e, {'x', 0x2D}, {13, 0x1C}, e}, "ISO-8859-1"),
              CommandStart::started);
    ASSERT_TRUE(allTyped());
    EXPECT_EQ(rowOf(screen, 1), "\x82x");
    EXPECT_EQ(rowOf(screen, 2), "\x82[\x82x]e978\x82");
    EXPECT_EQ(rowOf(screen, 3), "[\x82\x82]caf\x82");
    EXPECT_TRUE(unread.empty()) << describe(unread);
}

TEST_F(Latin1CommandTest, AnAccentedLetterLeftUnreadComesBack) {
    ASSERT_EQ(run("true", {{0x82, 0}, {'x', 0x2D}}, "ISO-8859-1"), CommandStart::started);
    EXPECT_EQ(describe(unread), describe({{0x82, 0}, {'x', 0x2D}}));
}

TEST(CommandCharacters, ConversionsKeepWholeCharactersAndMarkTheRest) {
    CommandCharacters latin1("ISO-8859-1");
    ASSERT_TRUE(latin1.converts());
    // A box corner has no Latin-1 byte: no Latin-1 terminal sends it.
    EXPECT_EQ(latin1.encodeKeys("caf\xc3\xa9 \xe2\x95\x94!"), "caf\xe9 !");
    EXPECT_EQ(latin1.decodeKeys("\xe9t\xe9"), "\xc3\xa9t\xc3\xa9");

    CommandCharacters eucJp("EUC-JP");
    ASSERT_TRUE(eucJp.converts());
    std::string shown;
    eucJp.decodeOutput("a\xa4", 2, shown); // half of HIRAGANA LETTER A waits
    EXPECT_EQ(shown, "a");
    eucJp.decodeOutput("\xa2\xff!", 3, shown); // 0xFF is no character
    EXPECT_EQ(shown, "\xe3\x81\x82\xef\xbf\xbd!");
    EXPECT_EQ(eucJp.decodeKeys("\xa4\xa2\xff"
                               "b"),
              "\xe3\x81\x82"
              "b");

    for (const char* plain : {"UTF-8", "utf8", "ANSI_X3.4-1968", "NO-SUCH-SET"}) {
        EXPECT_FALSE(CommandCharacters(plain).converts()) << plain;
    }
}

} // namespace
