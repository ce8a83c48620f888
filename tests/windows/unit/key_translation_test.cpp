// Console key records as the PC keyboard buffer has them, and back.
#include "platform/windows/key_translation.h"

#include <gtest/gtest.h>

namespace {

namespace cs = console_state;

// A key going down; without a state no modifier is held.
ConsoleKey down(uint16_t virtualKey, uint16_t scanCode, uint16_t character, uint32_t state = 0) {
    return ConsoleKey{true, virtualKey, scanCode, character, state};
}

// The name only labels a failure; charCode and scanCode are the entry expected for the key.
struct PressCase {
    const char* name;
    ConsoleKey key;
    uint8_t charCode;
    uint8_t scanCode;
};

TEST(KeyTranslation, KeysGiveTheBiosEntries) {
    // With Alt, the digit row gives its scan code plus 0x76: 1 is 0x02 and gives 0x78, 0 is 0x0B
    // and gives 0x81, minus is 0x0C and gives 0x82. Function keys move with the modifier, so F1 is
    // 0x3B alone and 0x54 with Shift. Shift-Tab loses its character 9, while right Alt with left
    // Ctrl keeps the character, as that pair is how AltGr arrives. Characters come out in code
    // page 437, so U+00E9 becomes 130.
    const PressCase cases[] = {
        {"a", down('A', 0x1E, 'a'), 'a', 0x1E},
        {"Enter", down(0x0D, 0x1C, 13), 13, 0x1C},
        {"Ctrl-C", down('C', 0x2E, 3, cs::leftCtrl), 3, 0x2E},
        {"Esc", down(0x1B, 0x01, 27), 27, 0x01},
        {"F1", down(0x70, 0x3B, 0), 0, 0x3B},
        {"Shift-F1", down(0x70, 0x3B, 0, cs::shift), 0, 0x54},
        {"Ctrl-F10", down(0x79, 0x44, 0, cs::rightCtrl), 0, 0x67},
        {"Alt-F12", down(0x7B, 0x58, 0, cs::leftAlt), 0, 0x8C},
        {"grey Home", down(0x24, 0x47, 0, cs::enhanced), 0, 0x47},
        {"Shift-Left", down(0x25, 0x4B, 0, cs::shift | cs::enhanced), 0, 0x4B},
        {"Ctrl-Left", down(0x25, 0x4B, 0, cs::leftCtrl | cs::enhanced), 0, 0x73},
        {"Ctrl-End", down(0x23, 0x4F, 0, cs::leftCtrl), 0, 0x75},
        {"Del", down(0x2E, 0x53, 0, cs::enhanced), 0, 0x53},
        {"Shift-Tab", down(0x09, 0x0F, 9, cs::shift), 0, 0x0F},
        {"Tab", down(0x09, 0x0F, 9), 9, 0x0F},
        {"Alt-X", down('X', 0x2D, 'x', cs::leftAlt), 0, 0x2D},
        {"Alt-1", down('1', 0x02, '1', cs::leftAlt), 0, 0x78},
        {"Alt-0", down('0', 0x0B, '0', cs::rightAlt), 0, 0x81},
        {"Alt-minus", down(0xBD, 0x0C, '-', cs::leftAlt), 0, 0x82},
        {"AltGr types its character", down('Q', 0x10, '@', cs::rightAlt | cs::leftCtrl), '@', 0x10},
        {"e acute", down(0xDE, 0x28, 0x00E9), 130, 0x28},
        {"Ctrl-Break", down(0x03, 0x46, 0, cs::leftCtrl), 0, 0x00},
    };
    for (const PressCase& c : cases) {
        KeyEvent event;
        // An ASSERT, because the event is worth reading only after translateKey has returned true.
        ASSERT_TRUE(translateKey(c.key, event)) << c.name;
        EXPECT_EQ(event.kind, KeyEvent::Kind::press) << c.name;
        EXPECT_EQ(event.key.charCode, c.charCode) << c.name;
        EXPECT_EQ(event.key.scanCode, c.scanCode) << c.name;
    }
}

// These return true with the kind modifierOnly, not false: the caller still learns that a key went
// down, though there is no entry for the buffer. Besides Shift, Ctrl, Alt and the lock keys this
// covers a character without a code page 437 code and Ctrl with a digit that has no entry.
TEST(KeyTranslation, KeysThatAddNothingStillGoDown) {
    const ConsoleKey keys[] = {
        down(0x10, 0x2A, 0, cs::shift),
        down(0x11, 0x1D, 0, cs::leftCtrl),
        down(0x12, 0x38, 0, cs::leftAlt),
        down(0x14, 0x3A, 0),
        down(0x90, 0x45, 0),
        down(0xA1, 0x36, 0, cs::shift),
        down(0xDD, 0x1B, 0x20AC), // a character code page 437 lacks
        down('5', 0x06, 0, cs::leftCtrl),
    };
    for (const ConsoleKey& key : keys) {
        KeyEvent event;
        ASSERT_TRUE(translateKey(key, event)) << key.virtualKey;
        EXPECT_EQ(event.kind, KeyEvent::Kind::modifierOnly) << key.virtualKey;
    }
}

// A key going up, with no modifier held any more.
ConsoleKey up(uint16_t virtualKey, uint16_t scanCode, uint16_t character) {
    return ConsoleKey{false, virtualKey, scanCode, character, 0};
}

TEST(KeyTranslation, KeysGoingUpAreNotEvents) {
    KeyEvent event;
    EXPECT_FALSE(translateKey(up('A', 0x1E, 'a'), event));
    EXPECT_FALSE(translateKey(up(0x12, 0x38, 0), event)) << "Alt alone";
    // Alt going up counts as a press only if its character can be converted; the euro sign cannot,
    // so this is an ordinary release.
    EXPECT_FALSE(translateKey(up(0x12, 0x38, 0x20AC), event)) << "a character code page 437 lacks";
}

// Alt with keypad digits: the console gives the character with Alt going up.
TEST(KeyTranslation, ACharacterTypedWithAltAndTheKeypadIsThatCharacter) {
    KeyEvent event;
    ASSERT_TRUE(translateKey(up(0x12, 0x38, 0x00E9), event));
    EXPECT_EQ(event.kind, KeyEvent::Kind::press);
    EXPECT_EQ(event.key.charCode, 130); // e with an acute accent in code page 437
    // Several keypad digits made the character, so no single key's scan code belongs to it.
    EXPECT_EQ(event.key.scanCode, 0);
}

// The translation does not filter here: it reports a press with character 0, and
// isDeliveredExtendedKey is what turns its scan code down.
TEST(KeyTranslation, AltWithPunctuationIsAnEntryTheBufferDrops) {
    KeyEvent event;
    ASSERT_TRUE(translateKey(down(0xBA, 0x27, ';', cs::leftAlt), event));
    EXPECT_EQ(event.kind, KeyEvent::Kind::press);
    EXPECT_EQ(event.key.charCode, 0);
    EXPECT_FALSE(isDeliveredExtendedKey(event.key.scanCode));
}

// Keys typed ahead are handed to a command as key records; each must read
// back as the same entry.
TEST(KeyTranslation, EntriesGoBackAsRecordsOfTheSameKey) {
    // The extended entries need their modifier rebuilt: 0x54 has to come back as F1 with Shift,
    // since F1 alone would read as 0x3B, and 0x78 as the 1 key with Alt. The pair 130 and 0x12
    // shows that a character keeps the scan code it came with, and the pair of zeros is
    // Ctrl-Break.
    const KeyPress keys[] = {{'a', 0x1E}, {'Z', 0x2C}, {13, 0x1C}, {' ', 0x39}, {130, 0x12}, {0, 0x3B}, {0, 0x54},
                             {0, 0x8C},   {0, 0x73},   {0, 0x0F},  {0, 0x2D},   {0, 0x78},   {0, 0x00}};
    for (const KeyPress& key : keys) {
        ConsoleKey record;
        // The codes are turned into int for the message, as a uint8_t would be printed as a
        // character.
        ASSERT_TRUE(consoleKeyFor(key, record)) << int(key.charCode) << "/" << int(key.scanCode);
        KeyEvent event;
        ASSERT_TRUE(translateKey(record, event));
        EXPECT_EQ(event.kind, KeyEvent::Kind::press);
        EXPECT_EQ(event.key.charCode, key.charCode) << int(key.scanCode);
        EXPECT_EQ(event.key.scanCode, key.scanCode) << int(key.charCode);
    }
}

} // namespace
