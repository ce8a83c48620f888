// Finding out how the terminal can report keys: whether it speaks kitty's
// keyboard protocol, under which Shift, Ctrl, Alt and the lock keys are
// reported when they go down alone, and whether it has xterm's
// metaSendsEscape mode (DECSET 1036, Alt-letters as Esc and the letter
// rather than as accented letters), and how the user has it. The question
// is kitty's flags query and DECRQM for mode 1036, followed by the primary
// device attributes request, which every terminal answers: an answer to
// the last without one to the others means no.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/posix/terminal/key_decoder.h"

namespace key_reporting {

// The query to send, and the sequences to turn the reporting on and off:
// disambiguated keys, every key as an escape sequence (which is what
// reports a modifier alone) and the text each key types.
inline constexpr char flagsQuery[] = "\x1b[?u";
inline constexpr char attributesQuery[] = "\x1b[c";
inline constexpr char enable[] = "\x1b[>25u";
inline constexpr char disable[] = "\x1b[<u";
// Not asked of the Linux console, whose parser would show the query's
// last byte: it has no such mode, its Alt sends Esc anyway.
inline constexpr char metaEscapeQuery[] = "\x1b[?1036$p";
inline constexpr char metaEscapeOn[] = "\x1b[?1036h";
inline constexpr char metaEscapeOff[] = "\x1b[?1036l";

// DECRQM's answer for a mode: 0 not recognised, 1 set, 2 reset, 3 and 4
// set and reset for good.
enum class ModeState : uint8_t { unknown = 0, set = 1, reset = 2, alwaysSet = 3, alwaysReset = 4 };

// Takes the answers out of what the terminal sends after the question,
// however late they come, however long they are and however they are
// split over reads; what is left is typed keys. An answer is known by its
// grammar: a control sequence (ESC [, parameters, intermediates, a final
// byte) with a private marker (? > = <), which no key sends, or a device
// control or operating system string (ESC P, ESC ], up to its string
// terminator). Bytes that could begin one are held until it is complete
// or plainly is not one; a lone Esc that nothing follows for the decoder's
// Esc wait is the Esc key, and anything else held for longer than
// holdLimit_ms is dropped, as the rest of an answer that never came. It
// does no I/O and reads no clock: the caller says when the bytes came.
class AnswerFilter {
public:
    static constexpr int holdLimit_ms = 1000;
    static constexpr int loneEscWait_ms = KeyDecoder::escTimeout_ms;
    // Far beyond any answer to the question (xterm's device attributes
    // are 35 bytes); a longer sequence is not taken for one.
    static constexpr size_t longestAnswer = 512;

    // Bytes read at now_ms; the typed keys among them are added to keys.
    void feed(const uint8_t* bytes, size_t count, int64_t now_ms, std::vector<uint8_t>& keys);
    // Decides what has been held for its time by now_ms: a lone Esc goes
    // to keys, the start of an answer is dropped.
    void expire(int64_t now_ms, std::vector<uint8_t>& keys);
    // When what is held has to be decided; only while holding().
    int64_t holdDeadline_ms() const;
    bool holding() const { return !held_.empty(); }

    bool keyReporting() const { return keyReporting_; }  // CSI ? flags u came
    ModeState metaEscape() const { return metaEscape_; } // CSI ? 1036 ; state $ y
    bool complete() const { return complete_; }          // CSI ? ... c came: nothing more will

private:
    enum class Held : uint8_t { nothing, escape, sequence, string, stringEscape };

    void take(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys);
    void afterEscape(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys);
    void inSequence(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys);
    void inString(uint8_t byte);
    void finishSequence(std::vector<uint8_t>& keys);
    void learn();
    void release(std::vector<uint8_t>& keys);
    void drop();

    std::vector<uint8_t> held_;
    Held state_ = Held::nothing;
    int64_t heldSince_ms_ = 0;
    bool keyReporting_ = false;
    ModeState metaEscape_ = ModeState::unknown;
    bool complete_ = false;
};

} // namespace key_reporting
