// The codes the PC's BIOS gives the cursor, editing and function keys with
// Shift, Ctrl or Alt held. Back ends that are told a key and its modifiers,
// rather than the code itself, all turn them into codes by this one rule.
#pragma once
#include <stdint.h>

struct HeldModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The scan code of the key, named by its code without modifiers (F1..F12,
// the arrows, Home, End, Page Up/Down, Insert, Delete), with the modifiers
// held; Alt counts first, then Ctrl, then Shift. 0 for any other key.
uint8_t modifiedKeyScan(uint8_t plainScan, HeldModifiers held);
