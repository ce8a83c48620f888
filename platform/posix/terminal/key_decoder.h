// Turns the bytes that xterm-like terminals (xterm, tmux, VTE, rxvt, the
// Linux console, kitty) send for key presses into PC keyboard events:
// character codes in code page 437 and BIOS scan codes.
//
// The decoder does no I/O and reads no clock. A terminal sends a lone Esc
// key as the same byte that starts an escape sequence, so the caller tells
// the decoder when the input has been quiet for escTimeout_ms, and where
// one read of the terminal ended.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/key_press.h"

// How the terminal spells typed characters beyond ASCII: in UTF-8, or one
// byte a character, each byte 128..255 standing for the code page 437
// code in byteCode (0: for none, and the byte is dropped).
struct TypedCharacters {
    bool utf8 = true;
    uint8_t byteCode[128] = {};
};

class KeyDecoder {
public:
    KeyDecoder() = default;
    explicit KeyDecoder(const TypedCharacters& typed) : typed_(typed) {}

    // Long enough that a sequence whose bytes come up to 100 ms apart (a
    // slow link) is still one key; short enough that a lone Esc acts
    // within 150 ms.
    static constexpr int escTimeout_ms = 125;
    // Feeds bytes read from the terminal. Complete keys become events, readable with next().
    void feed(const uint8_t* bytes, size_t count);
    // The bytes fed so far are all that one read of the terminal gave. A
    // terminal writes Alt with a key in one go, so an Esc that ended the
    // read is the Esc key when the next byte is another key; only '[' and
    // 'O' may still go on with it, as a sequence split on a slow link does.
    void endOfRead();
    // True while an incomplete sequence (a lone Esc, half an escape sequence, half a UTF-8 char) waits for more bytes.
    bool pending() const;
    // The caller saw no byte for escTimeout_ms while pending(): what is held is decided now
    // (a lone Esc is the Esc key, 27; an unfinished sequence is dropped or turned into what it plainly is).
    void timeout();
    // Takes the oldest decoded event; false when none.
    bool next(KeyEvent& out);

private:
    enum class State : uint8_t { ground, escape, sequence, linuxFunction };

    void feedByte(uint8_t byte);
    void groundByte(uint8_t byte);
    void escapeByte(uint8_t byte);
    void sequenceByte(uint8_t byte);
    void linuxFunctionByte(uint8_t byte);
    void pasteByte(uint8_t byte);
    void textByte(uint8_t byte);
    void typedByte(uint8_t byte);
    void startUtf8(uint8_t byte);
    void continueUtf8(uint8_t byte);
    void startSequence(uint8_t introducer);
    void finishSequence(uint8_t finalByte);
    void abandonSequence();
    bool paramsOnly() const;
    void flushPasteHeld();
    void push(const KeyEvent& event);
    void pushPress(const KeyPress& key);

    static constexpr int queueSize = 64;
    static constexpr int maxSequence = 32;

    TypedCharacters typed_{};
    State state_ = State::ground;
    // The Esc that state_ escape holds ended a read.
    bool escapeEndedRead_ = false;
    // The byte after Esc that opened the sequence: '[' or 'O'.
    uint8_t introducer_ = 0;
    uint8_t sequence_[maxSequence] = {};
    int sequenceLength_ = 0;
    bool sequenceTooLong_ = false;

    uint32_t utf8Value_ = 0;
    uint32_t utf8Min_ = 0;
    int utf8Missing_ = 0;

    bool inPaste_ = false;
    // How many bytes of the paste's end marker have been seen and held back.
    int pasteHeld_ = 0;

    KeyEvent queue_[queueSize] = {};
    int queueHead_ = 0;
    int queueCount_ = 0;
};
