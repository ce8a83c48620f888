// What the terminal's bytes become as PC keys: the byte strings of xterm,
// rxvt, the Linux console and kitty, whole and split byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/terminal/key_decoder.h"

namespace {

// Takes out what is ready and no more: it calls neither timeout nor endOfRead, so bytes the
// decoder still holds stay held.
std::vector<KeyEvent> drain(KeyDecoder& decoder) {
    std::vector<KeyEvent> events;
    KeyEvent event{};
    while (decoder.next(event)) events.push_back(event);
    return events;
}

void feed(KeyDecoder& decoder, const std::string& bytes) {
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The decoder is new and is never told that the input went quiet, so a key that needs the timeout
// to be recognised gives no event here.
std::vector<KeyEvent> decodeWhole(const std::string& bytes) {
    KeyDecoder decoder;
    feed(decoder, bytes);
    return drain(decoder);
}

// Draining after each byte catches a decoder that gives out a key too early, such as Esc at the
// first byte of an arrow key's sequence.
std::vector<KeyEvent> decodeByteByByte(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    for (const char byte : bytes) {
        feed(decoder, std::string(1, byte));
        for (const KeyEvent& event : drain(decoder)) events.push_back(event);
    }
    return events;
}

// A charCode of 0 marks a key without a character; a scanCode of 0 marks a character that is given
// no key, such as one from beyond ASCII.
struct KeyCase {
    const char* name;
    std::string bytes;
    uint8_t charCode;
    uint8_t scanCode;
};

// Googletest finds this by its name and prints the case's name instead of the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
// The name becomes part of the test's name, where googletest takes letters and digits but no
// blanks or dashes; hence names such as "shiftF1". They must also be unique within a suite.
std::string caseName(const testing::TestParamInfo<KeyCase>& test) { return test.param.name; }

class DecodesOneKey : public testing::TestWithParam<KeyCase> {};

TEST_P(DecodesOneKey, WholeAndSplit) {
    const KeyCase& c = GetParam();
    for (const auto& events : {decodeWhole(c.bytes), decodeByteByByte(c.bytes)}) {
        // ASSERT, not EXPECT: with no event at all the lines below would read past the end of the
        // vector.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, KeyEvent::Kind::press);
        EXPECT_EQ(events[0].key.charCode, c.charCode);
        EXPECT_EQ(events[0].key.scanCode, c.scanCode);
    }
}

// Some bytes have two readings and the named key wins: 9 is Tab, not Ctrl-I, and 13 is Enter, not
// Ctrl-M. Other control bytes keep their code with the letter's scan code, as 1 does with 1E for
// A. UTF-8 characters become their code in code page 437: C3 A9 gives 130.
const KeyCase plainKeys[] = {
    {"letter", "a", 'a', 0x1E},
    {"capital", "Q", 'Q', 0x10},
    {"digit", "1", '1', 0x02},
    {"enter", "\r", 13, 0x1C},
    {"lineFeedAsEnter", "\n", 13, 0x1C},
    {"tab", "\t", 9, 0x0F},
    {"backspace8", "\b", 8, 0x0E},
    {"backspace127", "\x7f", 8, 0x0E},
    {"ctrlA", "\x01", 1, 0x1E},
    {"ctrlC", "\x03", 3, 0x2E},
    {"ctrlZ", "\x1a", 26, 0x2C},
    {"eAcute", "\xc3\xa9", 130, 0},
    {"boxDrawing", "\xe2\x95\x94", 201, 0},
};
INSTANTIATE_TEST_SUITE_P(Plain, DecodesOneKey, testing::ValuesIn(plainKeys), caseName);

// The number after the semicolon is 1 plus the modifiers, with Shift 1, Alt 2 and Ctrl 4: so 2, 3
// and 5 here. For F1 to F10 each modifier moves the scan code by a fixed step, Shift by 19 hex,
// Ctrl by 23 and Alt by 2D: Ctrl-F10 is 44 + 23 = 67. F11 and F12 have codes of their own from 85
// on. The Linux console's second "[" belongs to the sequence and does not end it.
const KeyCase functionKeys[] = {
    {"f1", "\x1bOP", 0, 0x3B},
    {"f4", "\x1bOS", 0, 0x3E},
    {"f5", "\x1b[15~", 0, 0x3F},
    {"f10", "\x1b[21~", 0, 0x44},
    {"f11", "\x1b[23~", 0, 0x85},
    {"f12", "\x1b[24~", 0, 0x86},
    {"shiftF1", "\x1b[1;2P", 0, 0x54},
    {"ctrlF1", "\x1b[1;5P", 0, 0x5E},
    {"altF1", "\x1b[1;3P", 0, 0x68},
    {"shiftF5", "\x1b[15;2~", 0, 0x58},
    {"ctrlF10", "\x1b[21;5~", 0, 0x67},
    {"shiftF11", "\x1b[23;2~", 0, 0x87},
    {"ctrlF12", "\x1b[24;5~", 0, 0x8A},
    {"altF12", "\x1b[24;3~", 0, 0x8C},
    {"linuxF1", "\x1b[[A", 0, 0x3B},
    {"linuxF5", "\x1b[[E", 0, 0x3F},
    {"rxvtShiftF3", "\x1b[25~", 0, 0x56},
    {"vt220F1", "\x1b[11~", 0, 0x3B},
};
INSTANTIATE_TEST_SUITE_P(Function, DecodesOneKey, testing::ValuesIn(functionKeys), caseName);

// One key may come in several forms, as Home does in three, and all must give the same scan code.
// Rxvt marks Ctrl by the last byte, a small letter or "^", instead of a number. Shift with a
// cursor key has no code of its own and gives the plain key.
const KeyCase cursorKeys[] = {
    {"up", "\x1b[A", 0, 0x48},
    {"down", "\x1b[B", 0, 0x50},
    {"right", "\x1b[C", 0, 0x4D},
    {"left", "\x1b[D", 0, 0x4B},
    {"appUp", "\x1bOA", 0, 0x48},
    {"home", "\x1b[H", 0, 0x47},
    {"homeTilde", "\x1b[1~", 0, 0x47},
    {"appHome", "\x1bOH", 0, 0x47},
    {"end", "\x1b[F", 0, 0x4F},
    {"endTilde", "\x1b[4~", 0, 0x4F},
    {"pageUp", "\x1b[5~", 0, 0x49},
    {"pageDown", "\x1b[6~", 0, 0x51},
    {"insert", "\x1b[2~", 0, 0x52},
    {"delete", "\x1b[3~", 0, 0x53},
    {"ctrlLeft", "\x1b[1;5D", 0, 0x73},
    {"ctrlRight", "\x1b[1;5C", 0, 0x74},
    {"ctrlHome", "\x1b[1;5H", 0, 0x77},
    {"ctrlEnd", "\x1b[1;5F", 0, 0x75},
    {"ctrlPageUp", "\x1b[5;5~", 0, 0x84},
    {"ctrlPageDown", "\x1b[6;5~", 0, 0x76},
    {"ctrlUp", "\x1b[1;5A", 0, 0x8D},
    {"rxvtCtrlLeft", "\x1bOd", 0, 0x73},
    {"rxvtCtrlPageUp", "\x1b[5^", 0, 0x84},
    {"shiftLeftIsLeft", "\x1b[1;2D", 0, 0x4B},
};
INSTANTIATE_TEST_SUITE_P(Cursor, DecodesOneKey, testing::ValuesIn(cursorKeys), caseName);

// The literals are cut in two where a hex digit follows, since "\x1ba" would be read as one
// escape, 1BA. Alt takes the character away and leaves the scan code, so Alt-A and Alt-Shift-A are
// the same. The digit row has its own codes, from 78 for Alt-1 to 81 for Alt-0.
const KeyCase altAndShiftKeys[] = {
    {"altA",
     "\x1b"
     "a",
     0, 0x1E},
    {"altShiftA",
     "\x1b"
     "A",
     0, 0x1E},
    {"altQ", "\x1bq", 0, 0x10},
    {"altM", "\x1bm", 0, 0x32},
    {"alt1",
     "\x1b"
     "1",
     0, 0x78},
    {"alt0",
     "\x1b"
     "0",
     0, 0x81},
    {"altMinus", "\x1b-", 0, 0x82},
    {"altEquals", "\x1b=", 0, 0x83},
    {"altEnter", "\x1b\r", 0, 0x1C},
    {"altBackspace", "\x1b\x7f", 0, 0x0E},
    {"shiftTab", "\x1b[Z", 0, 0x0F},
    {"xtermAltX", "\x1b[27;3;120~", 0, 0x2D},
};
INSTANTIATE_TEST_SUITE_P(AltShift, DecodesOneKey, testing::ValuesIn(altAndShiftKeys), caseName);

// Under kitty's protocol every key comes as CSI code ; modifiers ; text u.
const KeyCase kittyKeys[] = {
    {"kittyLetter", "\x1b[97u", 'a', 0x1E},     {"kittyShiftLetter", "\x1b[97;2;65u", 'A', 0x1E},
    {"kittyCtrlC", "\x1b[99;5u", 3, 0x2E},      {"kittyAltDigit", "\x1b[50;3u", 0, 0x79},
    {"kittyEnter", "\x1b[13u", 13, 0x1C},       {"kittyEsc", "\x1b[27u", 27, 0x01},
    {"kittyBackspace", "\x1b[127u", 8, 0x0E},   {"kittyShiftTab", "\x1b[9;2u", 0, 0x0F},
    {"kittyRepeat", "\x1b[97;1:2u", 'a', 0x1E}, {"kittyTextOfLayout", "\x1b[101;1;233u", 130, 0},
    {"kittyCtrlBreak", "\x1b[57362;5u", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Kitty, DecodesOneKey, testing::ValuesIn(kittyKeys), caseName);

TEST(KeyDecoder, DropsWhatIsNoKey) {
    const std::string noKeys[] = {
        "\xe2\x82\xac",  // the euro sign: code page 437 has none
        "\x1b[?64;1;2c", // device attributes reply
        "\x1b[?1u",      // key reporting flags reply
        "\x1b[12;40R",   // cursor position report
        "\x1b[97;1:3u",  // kitty: a key let go
        "\x1b[999~",     // a numbered key nobody has
        "\xa9",          // a lone UTF-8 continuation byte
        "\xc3\x41",      // half a character, then a letter
    };
    for (const std::string& bytes : noKeys) {
        const auto events = decodeWhole(bytes);
        // The half character may take the letter behind it along or leave it, and both pass. Every
        // other case must give no event at all.
        const bool onlyTheLetter = events.size() == 1 && events[0].key.charCode == 'A';
        EXPECT_TRUE(events.empty() || (bytes == "\xc3\x41" && onlyTheLetter)) << testing::PrintToString(bytes);
    }
}

TEST(KeyDecoder, ModifierAloneUnderKittyEndsAWaitButTypesNothing) {
    // Shift pressed, Ctrl pressed, Shift let go (event 3 after the colon), then Pause. Unlike Ctrl
    // with Pause, which is a press with both codes 0, Pause alone is reported as a modifier.
    const auto events = decodeWhole("\x1b[57441u\x1b[57442;5u\x1b[57441;2:3u\x1b[57362u");
    ASSERT_EQ(events.size(), 3u); // the release is no key going down
    EXPECT_EQ(events[0].kind, KeyEvent::Kind::modifierOnly);
    EXPECT_EQ(events[0].key.scanCode, 0x2A);
    EXPECT_EQ(events[1].kind, KeyEvent::Kind::modifierOnly);
    EXPECT_EQ(events[1].key.scanCode, 0x1D);
    EXPECT_EQ(events[2].kind, KeyEvent::Kind::modifierOnly); // Pause alone
}

// Esc is also the first byte of every sequence, so the decoder cannot know yet and only reports
// that it is pending. Whoever feeds it has to call timeout when no more bytes come, or the key
// never appears.
TEST(KeyDecoder, LoneEscIsTheEscKeyOnlyAfterTheQuiet) {
    KeyDecoder decoder;
    feed(decoder, "\x1b");
    EXPECT_TRUE(drain(decoder).empty());
    EXPECT_TRUE(decoder.pending());
    decoder.timeout();
    const auto events = drain(decoder);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key.charCode, 27);
    EXPECT_EQ(events[0].key.scanCode, 0x01);
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, TimeoutDecidesWhatIsHeld) {
    struct Held {
        std::string bytes;
        // Scan codes tell the cases apart: 01 is Esc, 1A is the "[" key.
        std::vector<uint8_t> scans; // of the presses after the timeout, in order
    };
    const Held cases[] = {
        {"\x1b\x1b", {0x01, 0x01}}, // Esc pressed twice
        {"\x1b[", {0x1A}},          // Alt-[
        {"\x1b[1;5", {}},           // half a sequence is dropped
        {"\xe2\x95", {}},           // half a character is dropped
    };
    for (const Held& held : cases) {
        KeyDecoder decoder;
        feed(decoder, held.bytes);
        decoder.timeout();
        std::vector<uint8_t> scans;
        for (const KeyEvent& event : drain(decoder)) scans.push_back(event.key.scanCode);
        EXPECT_EQ(scans, held.scans) << testing::PrintToString(held.bytes);
        // The timeout must settle everything, dropped bytes included; otherwise a leftover half
        // sequence would swallow the next key.
        EXPECT_FALSE(decoder.pending());
    }
}

// Each case: the reads the terminal's bytes came in, and the keys. A
// terminal writes Alt with a key in one go, so an Esc that ends a read is
// the Esc key unless a sequence goes on from it.
TEST(KeyDecoder, AnEscThatEndedAReadIsTheEscKeyBeforeAnyOtherKey) {
    struct Reads {
        std::vector<std::string> reads;
        std::vector<std::pair<int, int>> keys;
    };
    const Reads cases[] = {
        {{"\x1b", "x"}, {{27, 0x01}, {'x', 0x2D}}},
        {{"\x1bx"}, {{0, 0x2D}}},      // Alt-x
        {{"\x1b", "[A"}, {{0, 0x48}}}, // Up, split on a slow link
        {{"\x1b", "OP"}, {{0, 0x3B}}}, // F1 likewise
        {{"ab\x1b", "\x1b[B"}, {{'a', 0x1E}, {'b', 0x30}, {27, 0x01}, {0, 0x50}}},
        {{"\x1b", "\xc3\xa9"}, {{27, 0x01}, {130, 0}}},
        {{"\x1b", "\x1b", "1"}, {{27, 0x01}, {27, 0x01}, {'1', 0x02}}},
    };
    for (const Reads& c : cases) {
        KeyDecoder decoder;
        std::vector<std::pair<int, int>> keys;
        for (const std::string& read : c.reads) {
            feed(decoder, read);
            // The order counts: endOfRead marks the Esc just fed as the last byte of its read, and
            // only then are the keys taken. The Esc is still held at this point and comes out with
            // the next read, once that read shows whether a sequence goes on from it.
            decoder.endOfRead();
            for (const KeyEvent& event : drain(decoder)) keys.emplace_back(event.key.charCode, event.key.scanCode);
        }
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.reads);
        EXPECT_FALSE(decoder.pending()) << testing::PrintToString(c.reads);
    }
}

// One byte a character: each byte stands for the code its table gives.
TEST(KeyDecoder, ASingleByteSetTypesTheCodesOfItsTable) {
    TypedCharacters latin1{};
    latin1.utf8 = false;
    // The table starts at byte 80 hex, so E9 is entry 69 hex. All other entries stay 0, which
    // means no character.
    latin1.byteCode[0xE9 - 0x80] = 130; // e with an acute accent
    KeyDecoder decoder{latin1};
    // C3 A9 would be one character in UTF-8, but here they are two bytes without a code, and both
    // vanish. The "a" is a literal of its own because it would otherwise be read as part of the
    // escape A9.
    feed(decoder,
         "\xe9\xc3\xa9"
         "a");
    std::vector<int> codes;
    for (const KeyEvent& event : drain(decoder)) codes.push_back(event.key.charCode);
    EXPECT_EQ(codes, (std::vector<int>{130, 'a'})) << "bytes without a code are dropped, not taken as UTF-8";
}

// Within one read Esc and "x" stay together as Alt-X, even between other keys, and a character of
// two bytes does not overtake its neighbours.
TEST(KeyDecoder, KeysTypedTogetherComeOutInOrder) {
    const auto events = decodeWhole("1\x1b[A\xc3\xa9\x1bx\r");
    std::vector<std::pair<int, int>> keys;
    for (const KeyEvent& event : events) keys.emplace_back(event.key.charCode, event.key.scanCode);
    const std::vector<std::pair<int, int>> expected = {{'1', 0x02}, {0, 0x48}, {130, 0}, {0, 0x2D}, {13, 0x1C}};
    EXPECT_EQ(keys, expected);
}

TEST(KeyDecoder, PastedTextIsTypedAsItIs) {
    // The sequences 200~ and 201~ open and close the paste and type nothing themselves. Splitting
    // into single bytes checks that both are recognised in pieces; the "c" shows that normal
    // decoding resumes afterwards.
    const auto events = decodeByteByByte("\x1b[200~a\x1b[Bb\x1b[201~c");
    std::string typed;
    for (const KeyEvent& event : events) typed += static_cast<char>(event.key.charCode);
    // Inside a paste an escape sequence is text, not a key.
    EXPECT_EQ(typed, "a\x1b[Bbc");
}

TEST(KeyDecoder, AFullQueueKeepsTheFirstKeys) {
    KeyDecoder decoder;
    // 201 keys without a drain in between. A full queue drops the new key, not the oldest, so the
    // "b" at the end must not come out. The test expects room for at least 16 keys and for no more
    // than 200.
    feed(decoder, std::string(200, 'a') + "b");
    const auto events = drain(decoder);
    EXPECT_GE(events.size(), 16u);
    for (const KeyEvent& event : events) EXPECT_EQ(event.key.charCode, 'a');
}

} // namespace
