// Finding out whether the terminal speaks kitty's keyboard protocol,
// under which Shift, Ctrl, Alt and the lock keys are reported when they
// go down alone. The question is its flags query followed by the primary
// device attributes request, which every terminal answers: an answer to
// the second without one to the first means no.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace key_reporting {

// The query to send, and the sequences to turn the reporting on and off:
// disambiguated keys, every key as an escape sequence (which is what
// reports a modifier alone) and the text each key types.
inline constexpr char query[] = "\x1b[?u\x1b[c";
inline constexpr char enable[] = "\x1b[>25u";
inline constexpr char disable[] = "\x1b[<u";

// Takes the answers out of what the terminal sends after the question,
// however late they come and however they are split over reads; what is
// left is typed keys. Bytes that could begin an answer (ESC, ESC [,
// ESC [ ? and digits) are held until the answer is complete or they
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

    bool keyReporting() const { return keyReporting_; } // CSI ? flags u came
    bool complete() const { return complete_; }         // CSI ? ... c came: nothing more will

private:
    void take(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys);
    void release(std::vector<uint8_t>& keys);

    static constexpr size_t maxAnswer = 32;
    uint8_t held_[maxAnswer] = {};
    size_t heldCount_ = 0;
    int64_t heldSince_ms_ = 0;
    bool keyReporting_ = false;
    bool complete_ = false;
};

} // namespace key_reporting
