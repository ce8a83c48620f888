/*
 * Cuts known answers out of unread input and, separately, decodes bytes into a bounded key list,
 * emptying one decoder after each small chunk.
 */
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

void removeAnswers(std::string& unread, const std::vector<std::string>& answers) {
    size_t from = 0;
    for (const std::string& answer : answers) {
        const size_t at = unread.find(answer, from);
        if (answer.empty() || at == std::string::npos) continue;
        unread.erase(at, answer.size());
        // The next search starts where this answer stood, so bytes joined by the erasure cannot
        // match as one.
        from = at;
    }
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
