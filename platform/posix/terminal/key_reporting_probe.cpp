#include "platform/posix/terminal/key_reporting_probe.h"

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

// Only answers of the form ESC [ ? digits-and-semicolons, then u or c.
void AnswerFilter::take(uint8_t byte, int64_t now_ms, std::vector<uint8_t>& keys) {
    if (heldCount_ == 0) {
        if (byte != escByte) {
            keys.push_back(byte);
            return;
        }
        heldSince_ms_ = now_ms;
    } else {
        const bool fits = heldCount_ == 1   ? byte == '['
                          : heldCount_ == 2 ? byte == '?'
                                            : isParameter(byte) || byte == 'u' || byte == 'c';
        if (!fits || heldCount_ == maxAnswer) { // not an answer: keys, and this byte looked at afresh
            release(keys);
            take(byte, now_ms, keys);
            return;
        }
        if (byte == 'u' || byte == 'c') {
            keyReporting_ = keyReporting_ || byte == 'u';
            complete_ = complete_ || byte == 'c';
            heldCount_ = 0;
            return;
        }
    }
    held_[heldCount_++] = byte;
}

void AnswerFilter::release(std::vector<uint8_t>& keys) {
    keys.insert(keys.end(), held_, held_ + heldCount_);
    heldCount_ = 0;
}

void AnswerFilter::expire(int64_t now_ms) {
    if (heldCount_ > 0 && now_ms >= holdDeadline_ms()) heldCount_ = 0;
}

} // namespace key_reporting
