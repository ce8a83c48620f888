// Which keys without a character the PC keyboard buffer delivers.
#include "console/key_press.h"

bool isAltLetterScan(uint8_t code) {
    return (code >= 0x10 && code <= 0x19) || (code >= 0x1E && code <= 0x26) ||
           (code >= 0x2C && code <= 0x32);
}

bool isDeliveredExtendedKey(uint8_t scanCode) {
    const uint8_t code = scanCode;
    if (code == scan::none || code == scan::shiftTab) return true;
    if (isAltLetterScan(code)) return true;
    if (code >= scan::f1 && code <= scan::del) return code != 0x4A && code != 0x4C && code != 0x4E;
    if (code >= scan::shiftF1 && code <= scan::altF12) return code != 0x72; // Ctrl-PrtSc
    return false;
}
