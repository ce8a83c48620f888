#include "platform/posix/command/key_readback.h"

#include "platform/posix/terminal/key_decoder.h"

namespace {

// Few enough bytes that the keys they make always fit the decoder's queue.
constexpr size_t decodeChunk = 8;

void takeDecoded(KeyDecoder& decoder, CommandKeys& keys) {
    KeyEvent event{};
    while (decoder.next(event)) {
        // Skipped events are still drawn from the decoder, even once keys is full, so its queue is
        // empty before the next chunk.
        if (event.kind != KeyEvent::Kind::press || keys.count == CommandKeys::capacity) continue;
        keys.entries[keys.count++] = event.key;
    }
}

} // namespace

void InputRecord::noteAnswer(const char* bytes, size_t count) {
    if (count > 0) note(bytes, count, Mark::answerStart);
}

void InputRecord::note(const char* bytes, size_t count, Mark first) {
    bytes_.append(bytes, count);
    for (size_t i = 0; i < count; ++i) marks_.push_back(i == 0 || first == Mark::key ? first : Mark::answerRest);
    if (bytes_.size() < 2 * keptBytes) return;
    const size_t dropped = bytes_.size() - keptBytes;
    bytes_.erase(0, dropped);
    marks_.erase(marks_.begin(), marks_.begin() + static_cast<ptrdiff_t>(dropped));
}

// The command reads its input from the front, so what it left is the end
// of what was written: the unread bytes are matched with the record from
// their ends, each then a key or an answer's as it was written, the rest
// of an answer read in part as well. The terminal's line editing (an
// erase, a killed line) changes what it holds, so before the first byte
// that differs only whole answers can be told, found in order.
std::string InputRecord::keysIn(const std::string& unread, bool enterBecameLineFeed) const {
    size_t left = unread.size();
    size_t written = bytes_.size();
    const auto same = [enterBecameLineFeed](char read, char sent) {
        return read == sent || (enterBecameLineFeed && sent == '\r' && read == '\n');
    };
    while (left > 0 && written > 0 && same(unread[left - 1], bytes_[written - 1])) {
        --left;
        --written;
    }
    std::string keys = unread.substr(0, left);
    size_t from = 0;
    for (const std::string& answer : answersBefore(written)) {
        const size_t at = keys.find(answer, from);
        if (at == std::string::npos) continue;
        keys.erase(at, answer.size());
        from = at;
    }
    for (size_t i = left; i < unread.size(); ++i, ++written) {
        if (marks_[written] == Mark::key) keys += unread[i];
    }
    return keys;
}

// The answers written whole before the byte end, oldest first.
std::vector<std::string> InputRecord::answersBefore(size_t end) const {
    std::vector<std::string> answers;
    for (size_t start = 0; start < end;) {
        size_t stop = start + 1;
        while (stop < marks_.size() && marks_[stop] == Mark::answerRest) ++stop;
        if (marks_[start] == Mark::answerStart && stop <= end) answers.push_back(bytes_.substr(start, stop - start));
        start = stop;
    }
    return answers;
}

void decodeUnreadKeys(const uint8_t* bytes, size_t count, bool enterBecameLineFeed, CommandKeys& keys) {
    KeyDecoder decoder;
    keys.count = 0;
    for (size_t at = 0; at < count; at += decodeChunk) {
        uint8_t chunk[decodeChunk];
        // The last chunk may be short: 19 bytes go in as 8, 8 and 3.
        const size_t size = count - at < decodeChunk ? count - at : decodeChunk;
        for (size_t i = 0; i < size; ++i) {
            chunk[i] = enterBecameLineFeed && bytes[at + i] == '\n' ? '\r' : bytes[at + i];
        }
        decoder.feed(chunk, size);
        takeDecoded(decoder, keys);
    }
    // Nothing more comes: a lone Esc at the end is the Esc key.
    if (decoder.pending()) decoder.timeout();
    takeDecoded(decoder, keys);
}
