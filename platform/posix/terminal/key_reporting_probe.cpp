#include "platform/posix/terminal/key_reporting_probe.h"

#include <cstring>

namespace key_reporting {

namespace {

constexpr uint8_t escByte = 0x1B;
constexpr uint8_t bellByte = 0x07;

bool isParameter(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isPrivateMarker(uint8_t byte) { return byte >= '<' && byte <= '?'; }

} // namespace

void AnswerFilter::feed(const uint8_t* bytes, size_t count, int64_t now_ms, std::vector<uint8_t>& keys) {
    for (size_t i = 0; i < count; ++i) {
        if (complete_ && held_.empty()) keys.push_back(bytes[i]);
        else take(bytes[i], now_ms, keys);
    }
}

void AnswerFilter::take(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys) {
    if (held_.size() >= longestAnswer) release(keys);
    switch (state_) {
    case Held::nothing:
        if (byte != escByte) {
            keys.push_back(byte);
            return;
        }
        held_.push_back(byte);
        state_ = Held::escape;
        heldSince_ms_ = now_ms;
        return;
    case Held::escape: afterEscape(byte, now_ms, keys); return;
    case Held::sequence: inSequence(byte, now_ms, keys); return;
    case Held::string:
    case Held::stringEscape: inString(byte); return;
    }
}

// ESC [ may be an answer's control sequence, ESC P and ESC ] its string;
// anything else after an Esc is a key (ESC O a keypad key, ESC x Alt-x).
void AnswerFilter::afterEscape(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys) {
    if (byte == '[' || byte == 'P' || byte == ']') {
        held_.push_back(byte);
        state_ = byte == '[' ? Held::sequence : Held::string;
        return;
    }
    if (byte == escByte) { // the first was the Esc key
        release(keys);
        take(byte, now_ms, keys);
        return;
    }
    held_.push_back(byte);
    release(keys);
}

void AnswerFilter::inSequence(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys) {
    const bool afterIntermediate = isIntermediate(held_.back());
    if (isFinal(byte)) {
        held_.push_back(byte);
        finishSequence(keys);
    } else if (isIntermediate(byte) || (isParameter(byte) && !afterIntermediate)) {
        held_.push_back(byte);
    } else { // not a control sequence: keys, and this byte looked at afresh
        release(keys);
        take(byte, now_ms, keys);
    }
}

// A string ends with the string terminator, ESC \, or (xterm's way) BEL.
void AnswerFilter::inString(uint8_t byte) {
    held_.push_back(byte);
    if (state_ == Held::stringEscape && byte == '\\') drop();
    else if (byte == bellByte) drop();
    else state_ = byte == escByte ? Held::stringEscape : Held::string;
}

// Keys are sent without a private marker (arrows, function keys, kitty's
// key reports); a sequence with one is an answer, ours or not.
void AnswerFilter::finishSequence(std::vector<uint8_t>& keys) {
    if (!isPrivateMarker(held_[2])) {
        release(keys);
        return;
    }
    learn();
    drop();
}

void AnswerFilter::learn() {
    const uint8_t final = held_.back();
    if (held_[2] != '?') return;
    if (final == 'c') complete_ = true;
    if (final == 'u') keyReporting_ = true;
    static constexpr char modeAnswer[] = "\x1b[?1036;";
    constexpr size_t prefix = sizeof modeAnswer - 1;
    if (final == 'y' && held_.size() == prefix + 3 && held_[prefix + 1] == '$' &&
        std::memcmp(held_.data(), modeAnswer, prefix) == 0) {
        const uint8_t state = held_[prefix];
        metaEscape_ = state >= '0' && state <= '4' ? static_cast<ModeState>(state - '0') : ModeState::unknown;
    }
}

void AnswerFilter::release(std::vector<uint8_t>& keys) {
    keys.insert(keys.end(), held_.begin(), held_.end());
    drop();
}

void AnswerFilter::drop() {
    held_.clear();
    state_ = Held::nothing;
}

int64_t AnswerFilter::holdDeadline_ms() const {
    return heldSince_ms_ + (state_ == Held::escape ? loneEscWait_ms : holdLimit_ms);
}

void AnswerFilter::expire(int64_t now_ms, std::vector<uint8_t>& keys) {
    if (held_.empty() || now_ms < holdDeadline_ms()) return;
    if (state_ == Held::escape) release(keys);
    else drop();
}

} // namespace key_reporting
