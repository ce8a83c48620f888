// Finding out whether the terminal speaks kitty's keyboard protocol,
// under which Shift, Ctrl, Alt and the lock keys are reported when they
// go down alone. The question is its flags query followed by the primary
// device attributes request, which every terminal answers: an answer to
// the second without one to the first means no.
#pragma once
#include <cstddef>
#include <cstdint>

namespace key_reporting {

// The query to send, and the sequences to turn the reporting on and off:
// disambiguated keys, every key as an escape sequence (which is what
// reports a modifier alone) and the text each key types.
inline constexpr char query[] = "\x1b[?u\x1b[c";
inline constexpr char enable[] = "\x1b[>25u";
inline constexpr char disable[] = "\x1b[<u";

struct Answer {
    bool keyReporting = false; // CSI ? flags u came
    bool complete = false;     // CSI ? ... c came: nothing more will
};

// Looks through what the terminal sent since the query; other bytes
// (keys typed meanwhile) are passed over.
Answer readAnswer(const uint8_t* bytes, size_t count);

} // namespace key_reporting
