// The keys without a character and what xterm, rxvt, the VT220 and the
// Linux console send for them.
#include "platform/posix/key_sequences.h"

#include "console/key_press.h"

namespace {

constexpr KeySequence::Use send = KeySequence::Use::sendAndRead;
constexpr KeySequence::Use read = KeySequence::Use::readOnly;

} // namespace

const KeySequence keySequences[] = {
    // What an xterm sends in its normal modes, and the command runner too.
    {scan::up, '[', 0, 'A', send},
    {scan::down, '[', 0, 'B', send},
    {scan::right, '[', 0, 'C', send},
    {scan::left, '[', 0, 'D', send},
    {scan::home, '[', 0, 'H', send},
    {scan::end, '[', 0, 'F', send},
    {scan::insert, '[', 2, '~', send},
    {scan::del, '[', 3, '~', send},
    {scan::pageUp, '[', 5, '~', send},
    {scan::pageDown, '[', 6, '~', send},
    {scan::tab, '[', 0, 'Z', send}, // Shift-Tab
    {scan::f1, 'O', 0, 'P', send},
    {scan::f1 + 1, 'O', 0, 'Q', send},
    {scan::f1 + 2, 'O', 0, 'R', send},
    {scan::f1 + 3, 'O', 0, 'S', send},
    {scan::f1 + 4, '[', 15, '~', send},
    {scan::f1 + 5, '[', 17, '~', send},
    {scan::f1 + 6, '[', 18, '~', send},
    {scan::f1 + 7, '[', 19, '~', send},
    {scan::f1 + 8, '[', 20, '~', send},
    {scan::f1 + 9, '[', 21, '~', send},
    {scan::f11, '[', 23, '~', send},
    {scan::f12, '[', 24, '~', send},
    // The application cursor mode's keys, and F1..F4 as CSI letters.
    {scan::up, 'O', 0, 'A', read},
    {scan::down, 'O', 0, 'B', read},
    {scan::right, 'O', 0, 'C', read},
    {scan::left, 'O', 0, 'D', read},
    {scan::home, 'O', 0, 'H', read},
    {scan::end, 'O', 0, 'F', read},
    {scan::f1, '[', 0, 'P', read},
    {scan::f1 + 1, '[', 0, 'Q', read},
    {scan::f1 + 2, '[', 0, 'R', read},
    {scan::f1 + 3, '[', 0, 'S', read},
    // The VT220's editing keys and F1..F4, as rxvt and the Linux console send them.
    {scan::home, '[', 1, '~', read},
    {scan::end, '[', 4, '~', read},
    {scan::home, '[', 7, '~', read},
    {scan::end, '[', 8, '~', read},
    {scan::f1, '[', 11, '~', read},
    {scan::f1 + 1, '[', 12, '~', read},
    {scan::f1 + 2, '[', 13, '~', read},
    {scan::f1 + 3, '[', 14, '~', read},
    // F13..F20 of rxvt and the Linux console: Shift-F3..Shift-F10.
    {scan::shiftF1 + 2, '[', 25, '~', read},
    {scan::shiftF1 + 3, '[', 26, '~', read},
    {scan::shiftF1 + 4, '[', 28, '~', read},
    {scan::shiftF1 + 5, '[', 29, '~', read},
    {scan::shiftF1 + 6, '[', 31, '~', read},
    {scan::shiftF1 + 7, '[', 32, '~', read},
    {scan::shiftF1 + 8, '[', 33, '~', read},
    {scan::shiftF1 + 9, '[', 34, '~', read},
};
const int keySequenceCount = sizeof(keySequences) / sizeof(keySequences[0]);

const KeySequence* sequenceForKey(uint8_t scanCode) {
    for (const KeySequence& sequence : keySequences) {
        if (sequence.scanCode == scanCode && sequence.use == send) return &sequence;
    }
    return nullptr;
}

uint8_t keyForSequence(uint8_t introducer, uint32_t number, uint8_t finalByte) {
    for (const KeySequence& sequence : keySequences) {
        if (sequence.introducer == introducer && sequence.number == number && sequence.finalByte == finalByte) {
            return sequence.scanCode;
        }
    }
    return 0;
}

int sequenceBytes(const KeySequence& sequence, char* out) {
    int length = 0;
    out[length++] = '\x1b';
    out[length++] = static_cast<char>(sequence.introducer);
    if (sequence.number >= 10) out[length++] = static_cast<char>('0' + sequence.number / 10);
    if (sequence.number > 0) out[length++] = static_cast<char>('0' + sequence.number % 10);
    out[length++] = static_cast<char>(sequence.finalByte);
    return length;
}
