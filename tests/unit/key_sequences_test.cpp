// The key decoder and the command runner's key encoder read one table of
// keys and terminal sequences: whatever the runner sends for a key, the
// decoder reads back as that key, and every sequence of the table is read
// as its key.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/key_sequences.h"
#include "platform/posix/command/key_encoder.h"
#include "platform/posix/terminal/key_decoder.h"

namespace {

// The keys the decoder makes of the bytes, once the input is quiet.
std::string decodedKeys(const std::string& bytes) {
    KeyDecoder decoder;
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (decoder.pending()) decoder.timeout();
    std::string keys;
    KeyEvent event{};
    while (decoder.next(event)) {
        keys += static_cast<char>(event.key.charCode);
        keys += static_cast<char>(event.key.scanCode);
    }
    return keys;
}

std::string pair(uint8_t charCode, uint8_t scanCode) {
    return std::string{static_cast<char>(charCode), static_cast<char>(scanCode)};
}

TEST(KeySequences, EveryKeyTheEncoderSendsIsDecodedAsItself) {
    int sent = 0;
    for (int code = 1; code < 256; ++code) {
        const auto scanCode = static_cast<uint8_t>(code);
        std::string bytes;
        appendKeyBytes(bytes, KeyPress{character::none, scanCode});
        if (bytes.empty()) continue;
        ++sent;
        EXPECT_EQ(decodedKeys(bytes), pair(character::none, scanCode)) << "scan code " << code;
        std::string grey;
        appendKeyBytes(grey, KeyPress{character::greyKey, scanCode});
        EXPECT_EQ(grey, bytes) << "the grey key of scan code " << code;
    }
    EXPECT_EQ(sent, 23); // cursor and editing keys, Shift-Tab, F1..F12
}

TEST(KeySequences, EverySequenceOfTheTableIsDecodedAsItsKey) {
    for (int i = 0; i < keySequenceCount; ++i) {
        const KeySequence& entry = keySequences[i];
        char bytes[maxSequenceBytes] = {};
        const std::string sequence(bytes, static_cast<size_t>(sequenceBytes(entry, bytes)));
        EXPECT_EQ(decodedKeys(sequence), pair(character::none, entry.scanCode)) << sequence.substr(1);
        if (entry.use == KeySequence::Use::sendAndRead) {
            EXPECT_EQ(sequenceForKey(entry.scanCode), &entry);
        }
    }
}

TEST(KeySequences, TypedCharactersGoAsTheTerminalWouldSendThem) {
    struct Case {
        KeyPress key;
        std::string bytes;
    };
    const Case cases[] = {
        {{'a', scan::a}, "a"},
        {{character::enter, scan::enter}, "\r"},
        {{character::backspace, scan::backspace}, "\x7f"},
        {{0x82, 0}, "\xc3\xa9"},             // é
        {{character::none, scan::none}, ""}, // Ctrl-Break has no bytes
        {{character::none, scan::altF1}, ""},
    };
    for (const Case& c : cases) {
        std::string bytes;
        appendKeyBytes(bytes, c.key);
        EXPECT_EQ(bytes, c.bytes) << int{c.key.charCode} << "/" << int{c.key.scanCode};
    }
}

} // namespace
