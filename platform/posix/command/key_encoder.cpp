/*
 * Turns a key press into terminal bytes by the first case that fits: a looked-up sequence, DEL for
 * Backspace, else the character as UTF-8.
 */
#include "platform/posix/command/key_encoder.h"

#include "platform/common/cp437.h"
#include "platform/posix/key_sequences.h"

namespace {

void appendSequence(std::string& out, const KeySequence& sequence) {
    char bytes[maxSequenceBytes] = {};
    out.append(bytes, static_cast<size_t>(sequenceBytes(sequence, bytes)));
}

} // namespace

void appendKeyBytes(std::string& out, KeyPress key) {
    // The grey keys of the enhanced keyboard carry 0xE0 instead of 0.
    const KeySequence* sequence = sequenceForKey(key.scanCode);
    // 0xE0 is also the code page 437 alpha, so without a scan code and a sequence it goes out as
    // that letter.
    const bool greyKey = key.charCode == character::greyKey && key.scanCode != scan::none && sequence != nullptr;
    if (key.charCode == character::none || greyKey) {
        if (sequence != nullptr) appendSequence(out, *sequence);
    } else if (key.charCode == character::backspace && key.scanCode == scan::backspace) {
        out += '\x7f'; // the terminal's erase character
    } else {
        // Codes below 0x80 skip the table, so control characters stay single control bytes.
        appendUtf8(out, key.charCode < 0x80 ? key.charCode : cp437ToUnicode[key.charCode]);
    }
}
