// One entry of the PC keyboard buffer: a character code and a scan code,
// as the BIOS stores them. A key with no character has charCode 0 and is
// told apart by its scan code.
#pragma once
#include <stdint.h>

struct KeyPress {
    uint8_t charCode = 0;
    uint8_t scanCode = 0;
};

// Scan codes of the keys that produce no character.
namespace scan {
inline constexpr uint8_t none = 0x00; // Ctrl-Break is char 0, scan 0
inline constexpr uint8_t shiftTab = 0x0F;
inline constexpr uint8_t f1 = 0x3B;        // F1..F10: 0x3B..0x44
inline constexpr uint8_t home = 0x47;
inline constexpr uint8_t up = 0x48;
inline constexpr uint8_t pageUp = 0x49;
inline constexpr uint8_t left = 0x4B;
inline constexpr uint8_t right = 0x4D;
inline constexpr uint8_t end = 0x4F;
inline constexpr uint8_t down = 0x50;
inline constexpr uint8_t pageDown = 0x51;
inline constexpr uint8_t insert = 0x52;
inline constexpr uint8_t del = 0x53;
inline constexpr uint8_t shiftF1 = 0x54;   // ..0x5D
inline constexpr uint8_t ctrlF1 = 0x5E;    // ..0x67
inline constexpr uint8_t altF1 = 0x68;     // ..0x71
inline constexpr uint8_t ctrlLeft = 0x73;
inline constexpr uint8_t ctrlRight = 0x74;
inline constexpr uint8_t ctrlEnd = 0x75;
inline constexpr uint8_t ctrlPageDown = 0x76;
inline constexpr uint8_t ctrlHome = 0x77;
inline constexpr uint8_t alt1 = 0x78;      // Alt-1..Alt-0: 0x78..0x81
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
inline constexpr uint8_t altBackspace = 0x0E;
inline constexpr uint8_t altEnter = 0x1C;
// Alt with a letter: the scan code of the letter's key (Alt-Q 0x10 .. Alt-M 0x32).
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
