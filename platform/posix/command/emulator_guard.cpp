// The command's output on its way to libvterm, as far as its parser goes.
#include "platform/posix/command/emulator_guard.h"

namespace {

constexpr uint8_t escapeByte = 0x1B;
constexpr uint8_t bell = 0x07;

bool cancels(uint8_t byte) { return byte == 0x18 || byte == 0x1A; }
bool isIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }

} // namespace

void EmulatorGuard::feed(const char* bytes, size_t count, EmulatorSink& sink) {
    runStart_ = bytes;
    for (current_ = bytes; current_ < bytes + count; ++current_) {
        if (take(static_cast<uint8_t>(*current_), sink)) continue;
        flush(sink);
        runStart_ = current_ + 1;
    }
    flush(sink);
}

void EmulatorGuard::flush(EmulatorSink& sink) {
    if (current_ > runStart_) sink.emulate(runStart_, static_cast<size_t>(current_ - runStart_));
    runStart_ = current_;
}

// NUL and DEL are nothing to libvterm wherever they come.
bool EmulatorGuard::take(uint8_t byte, EmulatorSink& sink) {
    if (byte == 0x00 || byte == 0x7F) return true;
    switch (stage_) {
    case Stage::dcs:
    case Stage::dcsEscape: return takeDcs(byte, sink);
    case Stage::string:
    case Stage::stringEscape: return takeString(byte, sink);
    default: break;
    }
    if (takeControl(byte)) return true;
    switch (stage_) {
    case Stage::text: return true;
    case Stage::escape:
    case Stage::escapeIntermediate: return takeEscape(byte, sink);
    default: return takeCsi(byte, sink);
    }
}

// Outside strings: CAN and SUB cancel a sequence, ESC starts one, and any
// other control acts without ending the sequence it comes in.
bool EmulatorGuard::takeControl(uint8_t byte) {
    if (cancels(byte)) {
        stage_ = Stage::text;
    } else if (byte == escapeByte) {
        startEscape();
    }
    return byte < 0x20;
}

// libvterm skips bytes beyond ASCII inside an escape, and a [, ] or P
// opens its sequence or string whatever intermediates came before.
bool EmulatorGuard::takeEscape(uint8_t byte, EmulatorSink& sink) {
    const bool first = stage_ == Stage::escape;
    if (byte >= 0x80) return true;
    if (byte == '[') {
        startCsi();
        return true;
    }
    if (byte == ']' || byte == 'P') {
        stage_ = byte == 'P' ? Stage::dcs : Stage::string;
        requestLength_ = 0;
        return true;
    }
    if (isIntermediate(byte)) {
        if (first && byte == '#') alignmentPrefix_ = true;
        else otherIntermediate_ = true;
        stage_ = Stage::escapeIntermediate;
        return true;
    }
    stage_ = Stage::text;
    if (!alignmentPrefix_ || otherIntermediate_ || byte != '8') return true;
    flush(sink);
    sink.align(current_);
    return false;
}

void EmulatorGuard::startEscape() {
    stage_ = Stage::escape;
    alignmentPrefix_ = false;
    otherIntermediate_ = false;
}

void EmulatorGuard::startCsi() {
    stage_ = Stage::csiLeader;
    csiMarked_ = false;
    separators_ = 0;
    firstParameter_ = 0;
}

// Leader bytes only at the start, then parameters; the first byte that is
// neither starts the intermediates, or ends the sequence.
bool EmulatorGuard::takeCsi(uint8_t byte, EmulatorSink& sink) {
    if (stage_ == Stage::csiLeader) {
        if (byte >= 0x3C && byte <= 0x3F) {
            csiMarked_ = true;
            return true;
        }
        stage_ = Stage::csiParameters;
    }
    if (stage_ == Stage::csiParameters) {
        const bool digit = byte >= '0' && byte <= '9';
        const bool separator = byte == ';' || byte == ':';
        if (separator && separators_ <= mostSeparators) ++separators_;
        if ((digit || separator) && separators_ > mostSeparators) return false;
        if (digit && separators_ == 0) {
            const uint32_t value = firstParameter_ * 10 + (byte - '0');
            firstParameter_ = value < repeatCountLimit ? value : repeatCountLimit;
        }
        if (digit || separator) return true;
        stage_ = Stage::csiIntermediates;
    }
    if (isIntermediate(byte)) {
        csiMarked_ = true;
        return true;
    }
    return takeFinal(byte, sink);
}

// A final byte, or one that leaves the sequence invalid: either way the
// sequence is over. An unmarked one ending in b is a repeat.
bool EmulatorGuard::takeFinal(uint8_t byte, EmulatorSink& sink) {
    stage_ = Stage::text;
    if (byte != 'b' || csiMarked_) return true;
    flush(sink);
    sink.emulate("y", 1); // closes libvterm's sequence, which it then ignores
    sink.repeat(firstParameter_ == 0 ? 1 : firstParameter_);
    return false;
}

// Inside a string (OSC): BEL or ESC \ ends it, CAN or SUB cancels it, ESC
// with anything else drops it and starts an escape, other controls act.
bool EmulatorGuard::takeString(uint8_t byte, EmulatorSink& sink) {
    if (stage_ == Stage::stringEscape) {
        if (byte == '\\') {
            stage_ = Stage::text;
            return true;
        }
        startEscape();
        return take(byte, sink);
    }
    if (cancels(byte) || byte == bell) stage_ = Stage::text;
    else if (byte == escapeByte) stage_ = Stage::stringEscape;
    return true;
}

// A DCS ends, is cancelled and holds controls as a string does. libvterm
// takes as its text only what came in the last write, so that any piece
// of a DCS could be a settings request to it: it is given none of the
// text at all, which it would only answer. What the text asks is noted,
// and a settings request answered once the string has ended.
bool EmulatorGuard::takeDcs(uint8_t byte, EmulatorSink& sink) {
    if (stage_ == Stage::dcsEscape) {
        if (byte != '\\') {
            startEscape();
            return take(byte, sink);
        }
        endDcs(current_, sink);
        return false;
    }
    if (byte == bell) {
        endDcs(current_, sink);
        return false;
    }
    if (cancels(byte)) stage_ = Stage::text;
    else if (byte == escapeByte) stage_ = Stage::dcsEscape;
    if (byte < 0x20) return true;
    if (requestLength_ < sizeof request_) request_[requestLength_] = static_cast<char>(byte);
    if (requestLength_ <= sizeof request_) ++requestLength_;
    return false;
}

// The terminator ends libvterm's empty string; a request it knows is then
// given to it whole, in one write, as it answers nothing that comes in
// pieces, and any other settings request is answered as unknown.
void EmulatorGuard::endDcs(const char* terminator, EmulatorSink& sink) {
    stage_ = Stage::text;
    flush(sink);
    sink.emulate(terminator, 1);
    const bool request = requestLength_ >= 2 && request_[0] == '$' && request_[1] == 'q';
    if (!request) return;
    if (!requestKnown()) {
        sink.answer(unknownRequestAnswer, sizeof unknownRequestAnswer - 1);
        return;
    }
    char whole[sizeof "\x1bP" + sizeof request_ + 2] = "\x1bP";
    size_t length = sizeof "\x1bP" - 1;
    for (uint8_t i = 0; i < requestLength_; ++i) whole[length++] = request_[i];
    whole[length++] = '\x1b';
    whole[length++] = '\\';
    sink.emulate(whole, length);
}

// What libvterm answers itself: the pen (m), the scroll region (r), the
// margins (s), the cursor's shape ( q) and the protection (" q).
bool EmulatorGuard::requestKnown() const {
    const char* asked = request_ + 2;
    if (requestLength_ == 3) return asked[0] == 'm' || asked[0] == 'r' || asked[0] == 's';
    return requestLength_ == 4 && (asked[0] == ' ' || asked[0] == '"') && asked[1] == 'q';
}
