/*
 * Sorts terminal input byte by byte into answers, which set the state the accessors report, and
 * typed keys, which pass through in order. A held prefix grows while fits accepts the next byte,
 * until finish consumes it or release gives it back as keys. feed does not check the hold's age,
 * so the caller has to call expire.
 */
#include "platform/posix/terminal/key_reporting_probe.h"

#include <cctype>
#include <cstring>

namespace key_reporting {

namespace {

constexpr uint8_t escByte = 0x1B;

bool isParameter(uint8_t byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

} // namespace

void AnswerFilter::feed(const uint8_t* bytes, size_t count, int64_t now_ms, std::vector<uint8_t>& keys) {
    for (size_t i = 0; i < count; ++i) {
        if (complete_ && heldCount_ == 0) keys.push_back(bytes[i]);
        else take(bytes[i], now_ms, keys);
    }
}

// Only answers of the form ESC [ ? digits-and-semicolons, then u or c,
// or then $ y with 1036 first.
void AnswerFilter::take(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys) {
    if (heldCount_ == 0) {
        if (byte != escByte) {
            keys.push_back(byte);
            return;
        }
        heldSince_ms_ = now_ms;
    } else {
        if (!fits(byte) || heldCount_ == maxAnswer) { // not an answer: keys, and this byte looked at afresh
            // release empties the hold, so the call below recurses no further: of ESC ESC [, the
            // first ESC becomes a key and the second starts a new hold.
            release(keys);
            take(byte, now_ms, keys);
            return;
        }
        if (finish(byte)) {
            heldCount_ = 0;
            return;
        }
    }
    held_[heldCount_++] = byte;
}

bool AnswerFilter::fits(uint8_t byte) const {
    if (heldCount_ == 1) return byte == '[';
    if (heldCount_ == 2) return byte == '?';
    // A '$' among the first eight bytes fails the comparison, so leftovers beyond heldCount_
    // cannot match.
    if (held_[heldCount_ - 1] == '$') return byte == 'y' && std::memcmp(held_, "\x1b[?1036;", 8) == 0;
    return isParameter(byte) || byte == 'u' || byte == 'c' || byte == '$';
}

// True when the byte ends an answer, which is then taken in.
bool AnswerFilter::finish(uint8_t byte) {
    if (byte == 'y') {
        // The prefix fills held_[0..7], so ten held bytes mean one state digit and '$': a digit 2
        // gives reset.
        const uint8_t state = heldCount_ == 10 && isdigit(held_[8]) ? static_cast<uint8_t>(held_[8] - '0') : 0;
        metaEscape_ = state <= 4 ? static_cast<ModeState>(state) : ModeState::unknown;
        return true;
    }
    if (byte != 'u' && byte != 'c') return false;
    keyReporting_ = keyReporting_ || byte == 'u';
    complete_ = complete_ || byte == 'c';
    return true;
}

void AnswerFilter::release(std::vector<uint8_t>& keys) {
    keys.insert(keys.end(), held_, held_ + heldCount_);
    heldCount_ = 0;
}

void AnswerFilter::expire(int64_t now_ms) {
    // The age counts from the first ESC; later bytes do not extend it.
    if (heldCount_ > 0 && now_ms >= holdDeadline_ms()) heldCount_ = 0;
}

} // namespace key_reporting
