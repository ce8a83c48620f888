// What stands between a command's output and libvterm (0.1.4, the newest
// Debian 12 has): the few things that version cannot take are kept from
// it, and everything else goes on byte for byte.
//
// - A control sequence with more than 16 parameters made it write past its
//   table of them: the separators from the 16th on, and the parameter
//   bytes after them, are left out; the first 16 parameters stay as sent.
// - A repeat (REP, ESC [ n b) with no character to repeat (none printed
//   yet, or the last one had no width) sent it round its loop forever,
//   and huge counts overflowed. Its own REP is closed with a final byte it
//   ignores, and the screen is asked to repeat, with a count it can take.
// - A settings request it does not know (DECRQSS, ESC P $ q ... ESC \) made
//   it format its answer from an argument it never passed, and it takes
//   as a DCS's text only what came in the last write, so any piece of one
//   could be such a request. It gets no DCS text at all: an unknown request
//   is answered here, the ones it knows (m, r, s, " q and the space q) are
//   given to it whole after the string, for it to answer.
// - The alignment pattern (ESC # 8) prints through the same call as text
//   but leaves its idea of the last character alone: the screen is told,
//   so that it can do the same.
//
// The guard follows libvterm's parser just far enough for that: text,
// escapes, control sequences (leader, parameters, intermediates, final)
// and strings (OSC, DCS), with controls acting inside sequences and
// strings, CAN and SUB cancelling, and ESC ending a string.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Where the guarded bytes go.
class EmulatorSink {
public:
    virtual void emulate(const char* bytes, size_t count) = 0;
    // The repeat a REP asks for, at least 1 and at most repeatCountLimit.
    virtual void repeat(uint32_t count) = 0;
    // The final byte of an alignment pattern, for the emulator.
    virtual void align(const char* finalByte) = 0;
    // An answer to the command's request.
    virtual void answer(const char* bytes, size_t count) = 0;

protected:
    ~EmulatorSink() = default;
};

class EmulatorGuard {
public:
    static constexpr uint32_t mostSeparators = 15;
    // More than the widest row, so that any larger count means the same.
    static constexpr uint32_t repeatCountLimit = 9999;
    static constexpr char unknownRequestAnswer[] = "\x1bP0$r\x1b\\";

    void feed(const char* bytes, size_t count, EmulatorSink& sink);

private:
    enum class Stage : uint8_t {
        text,
        escape,
        escapeIntermediate,
        csiLeader,
        csiParameters,
        csiIntermediates,
        dcs,
        dcsEscape,
        string,
        stringEscape,
    };

    // One byte; false when it is not to go on as it is (the byte was
    // left out, or taken by the guard). Before the guard hands anything
    // to the sink itself, the bytes before this one go first.
    bool take(uint8_t byte, EmulatorSink& sink);
    void flush(EmulatorSink& sink);
    bool takeControl(uint8_t byte);
    bool takeEscape(uint8_t byte, EmulatorSink& sink);
    bool takeCsi(uint8_t byte, EmulatorSink& sink);
    bool takeFinal(uint8_t byte, EmulatorSink& sink);
    bool takeString(uint8_t byte, EmulatorSink& sink);
    bool takeDcs(uint8_t byte, EmulatorSink& sink);
    void endDcs(const char* terminator, EmulatorSink& sink);
    bool requestKnown() const;
    void startEscape();
    void startCsi();

    // The bytes of the current feed that go on as they are, and the one
    // being taken.
    const char* runStart_ = nullptr;
    const char* current_ = nullptr;
    Stage stage_ = Stage::text;
    // The escape's intermediates: whether exactly one, a '#', came.
    bool alignmentPrefix_ = false;
    bool otherIntermediate_ = false;
    // The control sequence: leader or intermediates seen, separators so
    // far, and the first parameter's value (saturated).
    bool csiMarked_ = false;
    uint32_t separators_ = 0;
    uint32_t firstParameter_ = 0;
    // The first bytes of a DCS's text, and how many came (one more than
    // room for them when more did).
    char request_[4] = {};
    uint8_t requestLength_ = 0;
};
