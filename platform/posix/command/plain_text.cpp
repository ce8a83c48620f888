// Which bytes of a command's output may go past the emulator.
#include "platform/posix/command/plain_text.h"

namespace {

constexpr uint8_t escapeByte = 0x1B;
constexpr uint16_t cursorShownMode = 25;
constexpr uint16_t parameterLimit = 9999;

bool printable(uint8_t byte) { return static_cast<uint8_t>(byte - 0x20) < 0x5F; }

// Controls that move the cursor or ring the bell and leave every mode as
// it was: BS, HT, LF, VT, FF, CR, BEL, and NUL, which is ignored.
bool keepsModes(uint8_t control) {
    switch (control) {
    case 0x00:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D: return true;
    default: return false;
    }
}

// The final bytes of control sequences that set the pen, move the cursor,
// erase, insert, delete or scroll cells, or ask where the cursor is: none
// of them changes a mode.
bool cellsOnlyFinal(uint8_t final) {
    switch (final) {
    case 'm':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'f':
    case 'd':
    case '`':
    case 'J':
    case 'K':
    case 'X':
    case '@':
    case 'P':
    case 'L':
    case 'M':
    case 'S':
    case 'T':
    case 'n':
    case 'c': return true;
    default: return false;
    }
}

// UTF-8 continuation bytes that follow a lead byte.
uint8_t continuationsAfter(uint8_t lead) {
    if (lead >= 0xFC) return lead >= 0xFE ? 0 : 5;
    if (lead >= 0xF8) return 4;
    if (lead >= 0xF0) return 3;
    if (lead >= 0xE0) return 2;
    return lead >= 0xC0 ? 1 : 0;
}

} // namespace

size_t plainLinesLength(const char* bytes, size_t count) {
    size_t whole = 0;
    for (size_t at = 0; at < count; ++at) {
        const uint8_t byte = static_cast<uint8_t>(bytes[at]);
        if (printable(byte)) continue;
        if (byte != '\r' || at + 1 >= count || bytes[at + 1] != '\n') break;
        ++at;
        whole = at + 1;
    }
    return whole;
}

void PlainTextWatch::follow(const char* bytes, size_t count) {
    for (size_t at = 0; at < count && !modesChanged_; ++at) take(static_cast<uint8_t>(bytes[at]));
}

void PlainTextWatch::take(uint8_t byte) {
    switch (stage_) {
    case Stage::text: takeText(byte); break;
    case Stage::escape: takeEscape(byte); break;
    case Stage::control: takeControl(byte); break;
    case Stage::string:
    case Stage::stringEscape: takeString(byte); break;
    }
}

// Broken UTF-8 (a character cut off by anything but its continuation
// bytes, a continuation byte on its own) leaves the emulator's decoder in
// a state that depends on how the bytes came in pieces, so it counts as a
// change of modes; a character cut off where the bytes end is only pending.
void PlainTextWatch::takeText(uint8_t byte) {
    const bool continuation = byte >= 0x80 && byte < 0xC0;
    if (utf8Pending_ > 0 && !continuation) {
        modesChanged_ = true;
    } else if (continuation) {
        if (utf8Pending_ == 0) modesChanged_ = true;
        else --utf8Pending_;
    } else if (byte >= 0xC0) {
        utf8Pending_ = continuationsAfter(byte);
        if (utf8Pending_ == 0) modesChanged_ = true; // 0xFE and 0xFF lead nothing
    } else if (byte == escapeByte) {
        stage_ = Stage::escape;
    } else if (!printable(byte) && !keepsModes(byte)) {
        modesChanged_ = true; // shifts of the character set, DEL, cancels
    }
}

// Only control sequences and title strings are followed; every other
// escape (character sets, saving the cursor, a reset, double width) may
// change what a plain line does.
void PlainTextWatch::takeEscape(uint8_t byte) {
    if (byte == '[') {
        stage_ = Stage::control;
        marker_ = 0;
        intermediate_ = false;
        oneParameter_ = true;
        parameter_ = 0;
    } else if (byte == ']') {
        stage_ = Stage::string;
    } else {
        modesChanged_ = true;
    }
}

void PlainTextWatch::takeControl(uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        parameter_ = static_cast<uint16_t>(parameter_ * 10 + (byte - '0'));
        if (parameter_ > parameterLimit) parameter_ = parameterLimit;
    } else if (byte == ';' || byte == ':') {
        oneParameter_ = false;
    } else if (byte >= 0x3C && byte <= 0x3F) {
        marker_ = byte;
    } else if (byte >= 0x20 && byte <= 0x2F) {
        intermediate_ = true;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        endControl(byte);
    } else {
        modesChanged_ = true; // a control or an escape inside the sequence
    }
}

void PlainTextWatch::endControl(uint8_t final) {
    stage_ = Stage::text;
    const bool cursorShown = marker_ == '?' && oneParameter_ && parameter_ == cursorShownMode &&
                             (final == 'h' || final == 'l');
    if (cursorShown) return;
    if (marker_ != 0 || intermediate_ || !cellsOnlyFinal(final)) modesChanged_ = true;
}

// A title string ends at BEL or at ESC backslash.
void PlainTextWatch::takeString(uint8_t byte) {
    if (stage_ == Stage::stringEscape) {
        stage_ = Stage::text;
        if (byte != '\\') modesChanged_ = true;
    } else if (byte == 0x07) {
        stage_ = Stage::text;
    } else if (byte == escapeByte) {
        stage_ = Stage::stringEscape;
    } else if (byte < 0x20) {
        modesChanged_ = true;
    }
}

size_t unfinishedUtf8Tail(const char* bytes, size_t count) {
    size_t continuations = 0;
    while (continuations < count && continuations < 6) {
        const uint8_t byte = static_cast<uint8_t>(bytes[count - 1 - continuations]);
        if (byte < 0x80 || byte >= 0xC0) {
            return byte >= 0xC0 && continuations < continuationsAfter(byte) ? continuations + 1 : 0;
        }
        ++continuations;
    }
    return 0;
}
