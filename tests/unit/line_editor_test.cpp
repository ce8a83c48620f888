// The edit line: what each key does to the text, the cursor and the mode,
// the 255-character limit, and the value a finished line stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_editor.h"

namespace {

// Keys written as text: plain characters are typed, <Name> is a key
// without a character (or Tab, Backspace, Esc).
std::vector<KeyPress> keysOf(const std::string& script) {
    // The movement and editing keys carry character code 0 and are told apart by scan code alone;
    // Tab, Backspace and Esc carry both codes.
    static const std::vector<std::pair<std::string, KeyPress>> named = {
        {"L", {0, scan::left}},       {"R", {0, scan::right}},     {"Home", {0, scan::home}},
        {"End", {0, scan::end}},      {"CL", {0, scan::ctrlLeft}}, {"CR", {0, scan::ctrlRight}},
        {"CEnd", {0, scan::ctrlEnd}}, {"Ins", {0, scan::insert}},  {"Del", {0, scan::del}},
        {"Tab", {9, 0x0F}},           {"Bs", {8, 0x0E}},           {"Esc", {27, 0x01}},
    };
    std::vector<KeyPress> keys;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '<') {
            // The cast keeps a byte such as \x82 at 130 where char is signed, instead of turning
            // it negative.
            keys.push_back(KeyPress{static_cast<uint8_t>(script[i]), 0});
            continue;
        }
        // A '<' opens a name, so a script can't type that character, and each one needs its '>'.
        // For "<CL>" at 0, close is 3 and the name is the 2 characters from 1.
        const size_t close = script.find('>', i);
        const std::string name = script.substr(i + 1, close - i - 1);
        bool found = false;
        for (const auto& [n, key] : named) {
            if (n == name) keys.push_back(key), found = true;
        }
        // An unknown name fails the test but adds no key, so the rest of the script still runs.
        EXPECT_TRUE(found) << "no key named " << name;
        // Leaves i on the '>', which the loop's own increment then steps over.
        i = close;
    }
    return keys;
}

std::string textOf(const LineEditor& line) {
    return std::string(reinterpret_cast<const char*>(line.bytes()), line.length());
}

// Starts from a new line and drops the outcome of each key, so a refused key doesn't stop the
// script. Tests that care about outcomes call handle themselves.
LineEditor edited(const std::string& script) {
    LineEditor line;
    for (KeyPress key : keysOf(script)) line.handle(key);
    return line;
}

// A script for a new line and the whole state expected after its last key. The cursor counts from
// 0, so after "abc" it is 3, one past the last character.
struct EditCase {
    const char* keys;
    std::string text;
    uint16_t cursor;
    EditMode mode;
};

constexpr EditMode ow = EditMode::overwrite;
constexpr EditMode ins = EditMode::insert;

// A Tab overwrites or inserts depending on the mode: in "abcdefghij<Home><R><Tab>" the cursor is
// at 1, so 7 blanks replace b to h and leave "ij" from 8 on. The literals holding \x82 are split
// because a hex escape takes in all hex digits after it, and the c and d that follow are hex
// digits. That byte is no letter here, so the word to its right starts at 3.
const EditCase editCases[] = {
    {"abc", "abc", 3, ow},
    {"abc<Home>X", "Xbc", 1, ow},
    {"abc<Home><Ins>X", "Xabc", 1, ins},
    {"abc<L><Ins>XY", "abXYc", 4, ins},
    {"ab<Ins><Ins>", "ab", 2, ow},
    // Backspace: before the cursor, but under it at the start.
    {"abc<Bs>", "ab", 2, ow},
    {"abc<L><Bs>", "ac", 1, ow},
    {"abc<Home><Bs>", "bc", 0, ow},
    {"<Bs>", "", 0, ow},
    {"abc<Home><Ins><Bs>", "bc", 0, ins},
    {"abc<Home><Del>", "bc", 0, ow},
    {"abc<Del>", "abc", 3, ow},
    // Movement keys leave insert mode.
    {"abc<Ins><L>", "abc", 2, ow},
    {"<L><L>", "", 0, ow},
    {"abc<Home><R>", "abc", 1, ow},
    {"abc<R>", "abc ", 4, ow},
    {"abc<Ins><R>", "abc ", 4, ow},
    {"abc<Home><Ins><End>", "abc", 3, ow},
    {"abc<Ins><Esc>", "", 0, ow},
    {"abcdef<Home><R><R><Ins><CEnd>", "ab", 2, ow},
    // Tab types blanks up to the next multiple of 8, as the blank key would.
    {"abc<Tab>", "abc     ", 8, ow},
    {"abcdefgh<Tab>", "abcdefgh        ", 16, ow},
    {"abcdefghij<Home><R><Tab>", "a       ij", 8, ow},
    {"abc<Home><Ins><Tab>", "        abc", 8, ins},
    // Words are runs of letters and digits.
    {"one two3 four<CL>", "one two3 four", 9, ow},
    {"one two3 four<CL><CL>", "one two3 four", 4, ow},
    {"one two3 four<CL><CL><CL><CL>", "one two3 four", 0, ow},
    {"one tw<CL>", "one tw", 4, ow},
    {"ab, -cd!<CL>", "ab, -cd!", 5, ow},
    {"ab\x82"
     "cd<CL>",
     "ab\x82"
     "cd",
     3, ow},
    {"one  two!<Home><CR>", "one  two!", 5, ow},
    {"one  two!<Home><CR><CR>", "one  two!", 9, ow},
    {"one two<Home><R><CR>", "one two", 4, ow},
    {"--<Home><Ins><CR>", "--", 2, ow},
    // Control characters are not typed.
    {"a\x01\x0a\x1a\x1f"
     "b",
     "ab", 2, ow},
    {"\x7f\xff", "\x7f\xff", 2, ow},
};

TEST(LineEditor, KeysChangeTextCursorAndMode) {
    for (const EditCase& c : editCases) {
        const LineEditor line = edited(c.keys);
        EXPECT_EQ(textOf(line), c.text) << "keys " << c.keys;
        EXPECT_EQ(line.cursor(), c.cursor) << "keys " << c.keys;
        EXPECT_EQ(line.mode(), c.mode) << "keys " << c.keys;
    }
}

TEST(LineEditor, KeysReportWhatTheyCameTo) {
    struct Case {
        KeyPress key;
        KeyOutcome outcome;
    };
    // Enter and the ignored key with character 10 share scan code 0x1C, so the character code has
    // to decide between them. The plain function keys are ignored, while the Shift, Ctrl and Alt
    // ones beep.
    const Case cases[] = {
        {{13, 0x1C}, KeyOutcome::enter},
        {{3, 0x2E}, KeyOutcome::breakLine},
        {{0, scan::none}, KeyOutcome::breakLine},
        {{'x', 0}, KeyOutcome::edited},
        {{1, 0x1E}, KeyOutcome::ignored},
        {{10, 0x1C}, KeyOutcome::ignored},
        {{0, scan::f1}, KeyOutcome::ignored},
        {{0, scan::f1 + 9}, KeyOutcome::ignored},
        {{0, scan::f12}, KeyOutcome::ignored},
        {{0, scan::altMinus}, KeyOutcome::ignored},
        {{0, scan::up}, KeyOutcome::beep},
        {{0, scan::down}, KeyOutcome::beep},
        {{0, scan::pageUp}, KeyOutcome::beep},
        {{0, scan::pageDown}, KeyOutcome::beep},
        {{0, scan::ctrlHome}, KeyOutcome::beep},
        {{0, scan::ctrlPageUp}, KeyOutcome::beep},
        {{0, scan::ctrlPageDown}, KeyOutcome::beep},
        {{0, scan::tab}, KeyOutcome::beep},
        {{0, 0x10}, KeyOutcome::beep},
        {{0, 0x32}, KeyOutcome::beep},
        {{0, scan::alt1}, KeyOutcome::beep},
        {{0, scan::alt1 + 9}, KeyOutcome::beep},
        {{0, scan::shiftF1}, KeyOutcome::beep},
        {{0, scan::ctrlF1 + 5}, KeyOutcome::beep},
        {{0, scan::altF1 + 9}, KeyOutcome::beep},
        {{0, scan::shiftF11}, KeyOutcome::beep},
        {{0, scan::altF12}, KeyOutcome::beep},
    };
    for (const Case& c : cases) {
        // A new line per case, with the cursor at 1 between the two letters and insert mode on. A
        // key that wrongly moved the cursor, typed something or left insert mode would show in the
        // checks below.
        LineEditor line = edited("ab<L><Ins>");
        EXPECT_EQ(line.handle(c.key), c.outcome) << "char " << int(c.key.charCode) << " scan " << int(c.key.scanCode);
        if (c.outcome != KeyOutcome::edited) {
            EXPECT_EQ(textOf(line), "ab");
            EXPECT_EQ(line.cursor(), 1);
            EXPECT_EQ(line.mode(), EditMode::insert);
        }
    }
}

// Gives each test its own line at the limit, in overwrite mode with the cursor at 255, behind the
// last character.
class FullLine : public ::testing::Test {
protected:
    FullLine() : line(edited(std::string(255, 'x'))) {}
    LineEditor line;
};

TEST_F(FullLine, RefusesWhatWouldMakeItLonger) {
    // The three scripts share one line, which works because each refused key leaves the cursor at
    // the end for the next. Right belongs here because at the end of the text it would append a
    // blank.
    for (const char* keys : {"y", "<R>", "<Tab>"}) {
        for (KeyPress key : keysOf(keys)) EXPECT_EQ(line.handle(key), KeyOutcome::beep) << keys;
    }
    line.handle(KeyPress{0, scan::home});
    line.handle(KeyPress{0, scan::insert});
    // At the start of the line, overwriting would be accepted, so it is insert mode that makes
    // this key one character too many.
    EXPECT_EQ(line.handle(KeyPress{'y', 0}), KeyOutcome::beep);
    EXPECT_EQ(line.mode(), EditMode::insert);
    EXPECT_EQ(textOf(line), std::string(255, 'x'));
    EXPECT_EQ(line.cursor(), 0);
}

TEST_F(FullLine, OverwritingWithinItIsAlwaysAccepted) {
    // End puts the cursor at 255 and ten Lefts bring it to 245. The Tab then overwrites 245 to 247
    // with 3 blanks and stops at 248, leaving 1 + 244 + 3 + 7 = 255 characters.
    std::string keys = "<Home>y<End>";
    for (int i = 0; i < 10; ++i) keys += "<L>";
    for (KeyPress key : keysOf(keys + "<Tab>")) EXPECT_NE(line.handle(key), KeyOutcome::beep);
    EXPECT_EQ(textOf(line), "y" + std::string(244, 'x') + "   " + std::string(7, 'x'));
    EXPECT_EQ(line.cursor(), 248);
    // From 250 a Tab would need 6 blanks, and the last would be the 256th.
    line.handle(KeyPress{0, scan::right});
    line.handle(KeyPress{0, scan::right});
    EXPECT_EQ(line.handle(KeyPress{9, 0x0F}), KeyOutcome::beep);
    EXPECT_EQ(line.cursor(), 250);
}

TEST(LineEditor, TheLimitIs255Characters) {
    LineEditor line = edited(std::string(254, 'x'));
    EXPECT_EQ(line.handle(KeyPress{'y', 0}), KeyOutcome::edited);
    EXPECT_EQ(line.length(), 255);
    // A Tab at 248 would need 8 blanks, the last of them the 256th: none is typed.
    line = edited(std::string(248, 'x'));
    EXPECT_EQ(line.handle(KeyPress{9, 0x0F}), KeyOutcome::beep);
    EXPECT_EQ(line.length(), 248);
    // From 247 the next multiple of 8 is one blank away, so this Tab fits.
    line = edited(std::string(247, 'x') + "<Tab>");
    EXPECT_EQ(line.length(), 248);
}

// When redo is set, value is not compared and stays empty.
struct ConversionCase {
    std::string line;
    bool redo;
    std::string value;
};

// Blanks, tabs and line feeds are skipped in front of a value, but behind an unquoted one only
// blanks go: "abc\t" keeps its tab. Quotes count only at the start of the value, and a missing
// closing quote is accepted. After a closing quote, anything but blanks, tabs or line feeds asks
// for redo, as does a comma outside quotes.
const ConversionCase conversionCases[] = {
    {"", false, ""},
    {"   ", false, ""},
    {"  abc  ", false, "abc"},
    {"a b", false, "a b"},
    {" \t\n AbC", false, "AbC"},
    {"abc\t", false, "abc\t"},
    {"ab\"c", false, "ab\"c"},
    {"\"a,b\"", false, "a,b"},
    {"\"ab", false, "ab"},
    {"\"\"", false, ""},
    {" \" a \" \t\n", false, " a "},
    {"\"ab\"c", true, ""},
    {"\"ab\" ,", true, ""},
    {"a,b", true, ""},
    {",", true, ""},
    {"ab ,", true, ""},
};

TEST(ConvertLine, GivesTheOneValueOrRedo) {
    for (const ConversionCase& c : conversionCases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.line.data());
        const ConvertedLine converted = convertLine(bytes, static_cast<uint16_t>(c.line.size()));
        const bool redo = converted.outcome == LineConversion::redo;
        EXPECT_EQ(redo, c.redo) << "line [" << c.line << "]";
        // The position and length are read only when both sides agree that there is a value; a
        // disagreement has already been reported above.
        if (redo || c.redo) continue;
        // The result is a place within the line, not a copy, so the value is cut from the original
        // text.
        EXPECT_EQ(c.line.substr(converted.first, converted.length), c.value) << "line [" << c.line << "]";
    }
}

} // namespace
