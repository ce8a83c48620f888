// Key events of the Windows console as the PC keyboard buffer has them:
// a character with its scan code, or code 0 with the BIOS's extended
// scan code for the key and its Shift, Ctrl or Alt. Pure code: the
// fields of a console key record in, the core's KeyEvent out, and back.
#pragma once
#include <cstdint>

#include "console/key_press.h"

// The fields of a KEY_EVENT_RECORD that matter here.
struct ConsoleKey {
    bool down = false;
    uint16_t virtualKey = 0;
    uint16_t scanCode = 0;
    uint16_t character = 0; // UTF-16
    uint32_t controlState = 0;
};

// The console's control-key flags (dwControlKeyState).
namespace console_state {
inline constexpr uint32_t rightAlt = 0x0001;
inline constexpr uint32_t leftAlt = 0x0002;
inline constexpr uint32_t rightCtrl = 0x0004;
inline constexpr uint32_t leftCtrl = 0x0008;
inline constexpr uint32_t shift = 0x0010;
inline constexpr uint32_t enhanced = 0x0100;
} // namespace console_state

// The virtual key of Ctrl-Break.
inline constexpr uint16_t virtualKeyCancel = 0x03;

// What a key record means to the keyboard buffer: false for a key going
// up; a modifier or lock key alone, or a key the PC keyboard has no code
// for, is a key going down that adds nothing.
bool translateKey(const ConsoleKey& key, KeyEvent& event);

// A key record that gives the entry back (for a command reading the
// console); false for an entry that no key makes.
bool consoleKeyFor(KeyPress key, ConsoleKey& record);
