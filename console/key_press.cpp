// Which keys without a character the PC keyboard buffer delivers.
#include "console/key_press.h"

// Each letter row is its own range because the codes between rows belong to other keys, such as
// scan::enter (0x1C) between P and A.
bool isAltLetterScan(uint8_t code) {
    return (code >= scan::q && code <= scan::p) || (code >= scan::a && code <= scan::l) ||
           (code >= scan::z && code <= scan::m);
}

bool isDeliveredExtendedKey(uint8_t scanCode) {
    const uint8_t code = scanCode;
    if (code == scan::none || code == scan::tab) return true; // Ctrl-Break, Shift-Tab
    if (isAltLetterScan(code)) return true;
    if (code >= scan::f1 && code <= scan::del) {
        return code != scan::keypadMinus && code != scan::keypad5 && code != scan::keypadPlus;
    }
    // The range stops at altF12 (0x8C), so ctrlUp (0x8D) and the codes above it give false.
    if (code >= scan::shiftF1 && code <= scan::altF12) return code != scan::ctrlPrintScreen;
    return false;
}
