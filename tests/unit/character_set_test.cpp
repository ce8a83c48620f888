// The glyphs and typed characters in the locale's character set: UTF-8,
// sets iconv converts to, and ASCII stand-ins for what a set lacks.
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <string>

#include "platform/posix/terminal/character_set_posix.h"

namespace {

bool allAscii(const TerminalCharacters& characters) {
    for (const std::string& glyph : characters.glyph) {
        if (glyph.size() != 1 || static_cast<unsigned char>(glyph[0]) > 127) return false;
    }
    return true;
}

TEST(CharacterSet, UtfEightSpellsEveryGlyph) {
    const TerminalCharacters utf8 = terminalCharacters("UTF-8");
    EXPECT_EQ(utf8.glyph[2], "\xe2\x98\xbb"); // the filled smiling face
    EXPECT_EQ(utf8.glyph[130], "\xc3\xa9");
    EXPECT_TRUE(utf8.typed.utf8);
}

// The C locale's set, and one iconv does not know: ASCII alone, with a
// stand-in for every glyph beyond it.
TEST(CharacterSet, AsciiSetsGetStandIns) {
    for (const char* set : {"ANSI_X3.4-1968", "NO-SUCH-SET"}) {
        const TerminalCharacters ascii = terminalCharacters(set);
        EXPECT_TRUE(allAscii(ascii)) << set;
        EXPECT_EQ(ascii.glyph[2], "o") << set;
        EXPECT_EQ(ascii.glyph[130], "e") << set;
        EXPECT_EQ(ascii.glyph[201], "+") << set;
        EXPECT_EQ(ascii.glyph['A'], "A") << set;
        EXPECT_FALSE(ascii.typed.utf8) << set;
        for (const uint8_t code : ascii.typed.byteCode) EXPECT_EQ(code, 0) << set;
    }
}

// Latin-1 has the accented letters but no frames and no C1 glyph; KOI8-R
// has the frames, at bytes that are controls in Latin-1.
TEST(CharacterSet, EightBitSetsGetTheirOwnBytes) {
    const TerminalCharacters latin1 = terminalCharacters("ISO-8859-1");
    EXPECT_EQ(latin1.glyph[130], "\xe9");
    EXPECT_EQ(latin1.glyph[21], "\xa7"); // the section sign
    EXPECT_EQ(latin1.glyph[2], "o");
    EXPECT_EQ(latin1.glyph[196], "-");
    for (const std::string& glyph : latin1.glyph) {
        ASSERT_EQ(glyph.size(), 1u);
        EXPECT_FALSE(static_cast<unsigned char>(glyph[0]) >= 0x80 && static_cast<unsigned char>(glyph[0]) < 0xA0);
    }
    EXPECT_EQ(latin1.typed.byteCode[0xE9 - 0x80], 130);
    EXPECT_EQ(latin1.typed.byteCode[0xA9 - 0x80], 0); // the copyright sign: code page 437 has none

    const TerminalCharacters koi8 = terminalCharacters("KOI8-R");
    EXPECT_EQ(koi8.glyph[196], "\x80"); // the horizontal line
    EXPECT_EQ(koi8.typed.byteCode[0x80 - 0x80], 196);
}

// The set comes from the first of LC_ALL, LC_CTYPE and LANG that is set;
// a UTF-8 name and the C locale are taken as they say, any other locale
// is looked up (a Latin-1 one where the system has it installed).
TEST(CharacterSet, TheLocalesSetComesFromTheFirstVariableSet) {
    const bool latin1Installed = setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr;
    setlocale(LC_CTYPE, "C");
    struct Case {
        std::string all, ctype, lang; // "-": not set
        std::string set;
    };
    const Case cases[] = {
        {"", "", "C.UTF-8", "UTF-8"},
        {"", "", "de_DE.utf8@euro", "UTF-8"},
        {"", "en_US.UTF8", "C", "UTF-8"},
        {"C", "", "en_US.UTF-8", "ANSI_X3.4-1968"},
        {"", "", "POSIX", "ANSI_X3.4-1968"},
        {"-", "-", "-", "ANSI_X3.4-1968"},
        {"", "", "en_US.ISO-8859-1", latin1Installed ? "ISO-8859-1" : "ANSI_X3.4-1968"},
    };
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string saved[3];
    bool had[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char* value = getenv(names[i]);
        had[i] = value != nullptr;
        if (had[i]) saved[i] = value;
    }
    for (const Case& c : cases) {
        const std::string* values[] = {&c.all, &c.ctype, &c.lang};
        for (int i = 0; i < 3; ++i) {
            if (*values[i] == "-") unsetenv(names[i]);
            else setenv(names[i], values[i]->c_str(), 1);
        }
        EXPECT_EQ(localeCharacterSet(), c.set) << c.all << "|" << c.ctype << "|" << c.lang;
        setlocale(LC_CTYPE, "C");
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
        else unsetenv(names[i]);
    }
}

} // namespace
