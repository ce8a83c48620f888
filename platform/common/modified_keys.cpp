/*
 * Finds the code for a key held with modifiers in two ways: cursor and editing keys are looked up
 * in a table, function keys are computed from the regular spacing of their codes. modifiedKeyScan
 * picks the way from the plain code alone.
 */
#include "platform/common/modified_keys.h"

#include "console/key_press.h"

namespace {

// The cursor and editing keys. Shift with these keys has no code of its own.
struct NavScans {
    uint8_t plain;
    uint8_t ctrl;
    uint8_t alt;
};
constexpr NavScans navScans[] = {
    {scan::up, scan::ctrlUp, scan::altUp},
    {scan::down, scan::ctrlDown, scan::altDown},
    {scan::left, scan::ctrlLeft, scan::altLeft},
    {scan::right, scan::ctrlRight, scan::altRight},
    {scan::home, scan::ctrlHome, scan::altHome},
    {scan::end, scan::ctrlEnd, scan::altEnd},
    {scan::pageUp, scan::ctrlPageUp, scan::altPageUp},
    {scan::pageDown, scan::ctrlPageDown, scan::altPageDown},
    {scan::insert, scan::ctrlInsert, scan::altInsert},
    {scan::del, scan::ctrlDel, scan::altDel},
};

uint8_t navScan(const NavScans& scans, HeldModifiers held) {
    if (held.alt) return scans.alt;
    return held.ctrl ? scans.ctrl : scans.plain;
}

// F1..F12 as index 0..11.
uint8_t functionScan(int index, HeldModifiers held) {
    if (index >= 10) {
        // The codes of F11 and F12 run in pairs, plain, Shift, Ctrl, Alt, so each modifier lies
        // two further on: Ctrl+F12 is f11 + 1 + 4.
        const int step = held.alt ? 6 : held.ctrl ? 4 : held.shift ? 2 : 0;
        return static_cast<uint8_t>(scan::f11 + (index - 10) + step);
    }
    const uint8_t base = held.alt ? scan::altF1 : held.ctrl ? scan::ctrlF1 : held.shift ? scan::shiftF1 : scan::f1;
    return static_cast<uint8_t>(base + index);
}

} // namespace

uint8_t modifiedKeyScan(uint8_t plainScan, HeldModifiers held) {
    for (const NavScans& scans : navScans) {
        if (scans.plain == plainScan) return navScan(scans, held);
    }
    if (plainScan >= scan::f1 && plainScan < scan::f1 + 10) return functionScan(plainScan - scan::f1, held);
    // These two codes do not follow F10's, hence the separate test; F12 becomes index 10 + 1 = 11.
    if (plainScan == scan::f11 || plainScan == scan::f12) return functionScan(10 + plainScan - scan::f11, held);
    return 0;
}
