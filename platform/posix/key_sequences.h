// The escape sequences terminals send for the PC keys that type no
// character, as the keys are without a modifier. The key decoder reads
// terminal input with this table, and the command runner turns the keys
// typed while a command runs back into the sequences of its first column.
#pragma once
#include <stdint.h>

struct KeySequence {
    // Sent for the key to a program on a terminal, or only understood
    // when a terminal sends it.
    enum class Use : uint8_t { sendAndRead, readOnly };
    uint8_t scanCode = 0;   // the key, with character code 0
    uint8_t introducer = 0; // '[' for CSI, 'O' for SS3
    uint8_t number = 0;     // the parameter before a '~'; 0 before a letter
    uint8_t finalByte = 0;
    Use use = Use::readOnly;
};

// Every entry, the ones sent first; a key is sent in at most one way.
extern const KeySequence keySequences[];
extern const int keySequenceCount;

// The sequence sent for the key, or nullptr when none is.
const KeySequence* sequenceForKey(uint8_t scanCode);
// The key a sequence stands for, or 0 when it is none of the table's.
// A letter's number is 0 whatever the terminal put before it.
uint8_t keyForSequence(uint8_t introducer, uint32_t number, uint8_t finalByte);

// The bytes of the sequence, from Esc to its final byte, with no
// terminating zero; returns how many (at most maxSequenceBytes).
constexpr int maxSequenceBytes = 6;
int sequenceBytes(const KeySequence& sequence, char* out);
