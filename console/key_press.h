// One entry of the PC keyboard buffer: a character code and a scan code,
// as the BIOS stores them. A key with no character has charCode 0 and is
// told apart by its scan code.
#pragma once
#include <stdint.h>

struct KeyPress {
    uint8_t charCode = 0;
    uint8_t scanCode = 0;
};

// The character codes of the keys that type a control code, and the code
// the grey keys of the enhanced keyboard carry in place of 0.
namespace character {
inline constexpr uint8_t none = 0x00;
inline constexpr uint8_t ctrlC = 0x03;
inline constexpr uint8_t backspace = 0x08;
inline constexpr uint8_t tab = 0x09;
inline constexpr uint8_t lineFeed = 0x0A;
inline constexpr uint8_t enter = 0x0D;
inline constexpr uint8_t esc = 0x1B;
inline constexpr uint8_t ctrlBackslash = 0x1C;
inline constexpr uint8_t ctrlRightBracket = 0x1D;
inline constexpr uint8_t ctrlCaret = 0x1E;
inline constexpr uint8_t ctrlUnderscore = 0x1F;
inline constexpr uint8_t ctrlBackspace = 0x7F;
inline constexpr uint8_t greyKey = 0xE0;
} // namespace character

// The scan codes: one name for each key, whatever the character beside
// it says (Shift-Tab is scan::tab with character 0, Alt-Enter scan::enter
// with character 0). Each code is named once, here.
namespace scan {
inline constexpr uint8_t none = 0x00; // Ctrl-Break is char 0, scan 0
inline constexpr uint8_t esc = 0x01;
inline constexpr uint8_t digit1 = 0x02; // 1..9, 0: 0x02..0x0B
inline constexpr uint8_t digit2 = 0x03;
inline constexpr uint8_t minus = 0x0C;
inline constexpr uint8_t equals = 0x0D;
inline constexpr uint8_t backspace = 0x0E;
inline constexpr uint8_t tab = 0x0F;
inline constexpr uint8_t q = 0x10; // the row Q..P: 0x10..0x19
inline constexpr uint8_t p = 0x19;
inline constexpr uint8_t enter = 0x1C;
inline constexpr uint8_t ctrl = 0x1D;
inline constexpr uint8_t a = 0x1E; // the row A..L: 0x1E..0x26
inline constexpr uint8_t l = 0x26;
inline constexpr uint8_t leftShift = 0x2A;
inline constexpr uint8_t backslash = 0x2B; // then the row Z..M: 0x2C..0x32
inline constexpr uint8_t z = 0x2C;
inline constexpr uint8_t m = 0x32;
inline constexpr uint8_t rightShift = 0x36;
inline constexpr uint8_t alt = 0x38;
inline constexpr uint8_t space = 0x39;
inline constexpr uint8_t capsLock = 0x3A;
inline constexpr uint8_t f1 = 0x3B; // F1..F10: 0x3B..0x44
inline constexpr uint8_t numLock = 0x45;
inline constexpr uint8_t scrollLock = 0x46;
inline constexpr uint8_t home = 0x47;
inline constexpr uint8_t up = 0x48;
inline constexpr uint8_t pageUp = 0x49;
inline constexpr uint8_t keypadMinus = 0x4A;
inline constexpr uint8_t left = 0x4B;
inline constexpr uint8_t keypad5 = 0x4C;
inline constexpr uint8_t right = 0x4D;
inline constexpr uint8_t keypadPlus = 0x4E;
inline constexpr uint8_t end = 0x4F;
inline constexpr uint8_t down = 0x50;
inline constexpr uint8_t pageDown = 0x51;
inline constexpr uint8_t insert = 0x52;
inline constexpr uint8_t del = 0x53;
inline constexpr uint8_t shiftF1 = 0x54;     // ..0x5D
inline constexpr uint8_t leftWindows = 0x5B; // as a modifier alone, never stored in the buffer
inline constexpr uint8_t ctrlF1 = 0x5E;      // ..0x67
inline constexpr uint8_t altF1 = 0x68;       // ..0x71
inline constexpr uint8_t ctrlPrintScreen = 0x72;
inline constexpr uint8_t ctrlLeft = 0x73;
inline constexpr uint8_t ctrlRight = 0x74;
inline constexpr uint8_t ctrlEnd = 0x75;
inline constexpr uint8_t ctrlPageDown = 0x76;
inline constexpr uint8_t ctrlHome = 0x77;
inline constexpr uint8_t alt1 = 0x78; // Alt-1..Alt-0: 0x78..0x81
inline constexpr uint8_t altMinus = 0x82;
inline constexpr uint8_t altEquals = 0x83;
inline constexpr uint8_t ctrlPageUp = 0x84;
inline constexpr uint8_t f11 = 0x85;
inline constexpr uint8_t f12 = 0x86;
inline constexpr uint8_t shiftF11 = 0x87;
inline constexpr uint8_t shiftF12 = 0x88;
inline constexpr uint8_t ctrlF11 = 0x89;
inline constexpr uint8_t ctrlF12 = 0x8A;
inline constexpr uint8_t altF11 = 0x8B;
inline constexpr uint8_t altF12 = 0x8C;
inline constexpr uint8_t ctrlUp = 0x8D;
inline constexpr uint8_t ctrlDown = 0x91;
inline constexpr uint8_t ctrlInsert = 0x92;
inline constexpr uint8_t ctrlDel = 0x93;
inline constexpr uint8_t ctrlTab = 0x94;
inline constexpr uint8_t altHome = 0x97;
inline constexpr uint8_t altUp = 0x98;
inline constexpr uint8_t altPageUp = 0x99;
inline constexpr uint8_t altLeft = 0x9B;
inline constexpr uint8_t altRight = 0x9D;
inline constexpr uint8_t altEnd = 0x9F;
inline constexpr uint8_t altDown = 0xA0;
inline constexpr uint8_t altPageDown = 0xA1;
inline constexpr uint8_t altInsert = 0xA2;
inline constexpr uint8_t altDel = 0xA3;
inline constexpr uint8_t altTab = 0xA5;
} // namespace scan

// What the keyboard reports: a key going down that adds an entry to the
// buffer, or a modifier (Shift, Ctrl, Alt, a lock key) going down alone,
// which ends a timed wait but adds nothing.
struct KeyEvent {
    enum class Kind : uint8_t { press, modifierOnly };
    Kind kind = Kind::press;
    KeyPress key{};
};

// True for the no-character keys that readKey and readLine deliver
// (as code 0); every other no-character key is dropped.
bool isDeliveredExtendedKey(uint8_t scanCode);
// True for Alt with a letter (the scan code of the letter's key).
bool isAltLetterScan(uint8_t scanCode);
