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
// however late they come and however they are split over reads; what is
// left is typed keys. Bytes that could begin an answer (ESC, ESC [,
// ESC [ ? and digits, and the $ of DECRQM's answer) are held until the answer is complete or they
// plainly are not one; held for longer than holdLimit_ms they are dropped,
// as the rest of an answer that never came. It does no I/O and reads no
// clock: the caller says when the bytes came.
class AnswerFilter {
public:
    static constexpr int holdLimit_ms = 1000;

    // Bytes read at now_ms; the typed keys among them are added to keys.
    void feed(const uint8_t* bytes, size_t count, int64_t now_ms, std::vector<uint8_t>& keys);
    // Drops what has been held for holdLimit_ms by now_ms.
    void expire(int64_t now_ms);
    // When what is held has to be dropped; only while holding().
    int64_t holdDeadline_ms() const { return heldSince_ms_ + holdLimit_ms; }
    bool holding() const { return heldCount_ > 0; }

    bool keyReporting() const { return keyReporting_; }  // CSI ? flags u came
    ModeState metaEscape() const { return metaEscape_; } // CSI ? 1036 ; state $ y
    bool complete() const { return complete_; }          // CSI ? ... c came: nothing more will

private:
    void take(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys);
    bool fits(uint8_t byte) const;
    bool finish(uint8_t byte);
    void release(std::vector<uint8_t>& keys);

    static constexpr size_t maxAnswer = 32;
    uint8_t held_[maxAnswer] = {};
    size_t heldCount_ = 0;
    int64_t heldSince_ms_ = 0;
    bool keyReporting_ = false;
    ModeState metaEscape_ = ModeState::unknown;
    bool complete_ = false;
};

} // namespace key_reporting
