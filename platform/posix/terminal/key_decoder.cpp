// Terminal key decoding: plain bytes, UTF-8, Esc-prefixed Alt keys, the
// CSI and SS3 sequences of xterm, rxvt and the Linux console, kitty's
// CSI u keys and bracketed paste, all mapped to PC keyboard events.
#include "platform/posix/terminal/key_decoder.h"

#include "platform/common/cp437.h"
#include "platform/posix/key_sequences.h"
#include "platform/common/modified_keys.h"

namespace {

constexpr uint8_t escByte = character::esc;
constexpr uint8_t delByte = 0x7F;
constexpr uint8_t pasteEndMarker[] = {escByte, '[', '2', '0', '1', '~'};
constexpr int pasteEndLength = sizeof(pasteEndMarker);

// The keys of the US layout by their character, unshifted and shifted,
// each row of consecutive scan codes from its first one.
struct KeyRow {
    const char* plain;
    const char* shifted;
    uint8_t firstScan;
};
constexpr KeyRow keyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", scan::digit1},
    {"qwertyuiop[]", "QWERTYUIOP{}", scan::q},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", scan::a},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", scan::backslash},
};

int indexIn(const char* text, uint8_t c) {
    for (int i = 0; text[i] != '\0'; ++i) {
        if (static_cast<uint8_t>(text[i]) == c) return i;
    }
    return -1;
}

// The scan code of the key that types c, or 0.
uint8_t keyScan(uint8_t c) {
    if (c == ' ') return scan::space;
    for (const KeyRow& row : keyRows) {
        int i = indexIn(row.plain, c);
        if (i < 0) i = indexIn(row.shifted, c);
        if (i >= 0) return static_cast<uint8_t>(row.firstScan + i);
    }
    return 0;
}

// What the key that types c gives with Shift.
uint8_t shiftedChar(uint8_t c) {
    for (const KeyRow& row : keyRows) {
        const int i = indexIn(row.plain, c);
        if (i >= 0) return static_cast<uint8_t>(row.shifted[i]);
    }
    return c;
}

bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

KeyPress printableKey(uint8_t c) { return KeyPress{c, keyScan(c)}; }

// A control code 0..31 or 127 as the PC keyboard delivers it.
KeyPress controlKey(uint8_t code) {
    switch (code) {
    case character::none: return KeyPress{character::none, scan::digit2};
    case character::backspace:
    case delByte: return KeyPress{character::backspace, scan::backspace};
    case character::tab: return KeyPress{character::tab, scan::tab};
    case character::lineFeed:
    case character::enter: return KeyPress{character::enter, scan::enter};
    case character::esc: return KeyPress{character::esc, scan::esc};
    case character::ctrlBackslash: return KeyPress{code, keyScan('\\')};
    case character::ctrlRightBracket: return KeyPress{code, keyScan(']')};
    case character::ctrlCaret: return KeyPress{code, keyScan('6')};
    case character::ctrlUnderscore: return KeyPress{code, keyScan('-')};
    default: return KeyPress{code, keyScan(static_cast<uint8_t>('a' + code - 1))};
    }
}

// Alt with the key that types the printable character c.
KeyPress altKey(uint8_t c) {
    if (c == ' ') return KeyPress{' ', scan::space};
    const uint8_t keyCode = keyScan(c);
    if (keyCode >= scan::digit1 && keyCode < scan::minus) {
        return KeyPress{0, static_cast<uint8_t>(scan::alt1 + keyCode - scan::digit1)};
    }
    if (keyCode == scan::minus) return KeyPress{0, scan::altMinus};
    if (keyCode == scan::equals) return KeyPress{0, scan::altEquals};
    return KeyPress{0, keyCode};
}

// The control code Ctrl gives with the key of c, or -1 when it gives none.
int ctrlCode(uint8_t c) {
    if (isLetter(c)) return (c & 0x1F);
    switch (c) {
    case '2':
    case '@': return character::none;
    case '[':
    case '{': return character::esc;
    case '\\':
    case '|': return character::ctrlBackslash;
    case ']':
    case '}': return character::ctrlRightBracket;
    case '6':
    case '^': return character::ctrlCaret;
    case '-':
    case '_': return character::ctrlUnderscore;
    default: return -1;
    }
}

struct Mods {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    bool capsLock = false;
    bool release = false;
};

// The xterm modifier parameter is 1 plus a bit set; kitty adds the event
// type (1 press, 2 repeat, 3 release) as a sub-parameter.
Mods modsFrom(uint32_t value, uint32_t eventType) {
    const uint32_t bits = value > 0 ? value - 1 : 0;
    Mods mods;
    mods.shift = (bits & 1) != 0;
    mods.alt = (bits & 2) != 0;
    mods.ctrl = (bits & 4) != 0;
    mods.capsLock = (bits & 64) != 0;
    mods.release = eventType == 3;
    return mods;
}

// A cursor, editing or function key with the modifiers held: the BIOS
// looks at Alt first, then Ctrl, then Shift.
KeyPress withModifiers(uint8_t key, Mods mods) {
    if (key >= scan::shiftF1 && key < scan::shiftF1 + 10) {
        mods.shift = true;
        key = static_cast<uint8_t>(scan::f1 + (key - scan::shiftF1));
    }
    const uint8_t code = modifiedKeyScan(key, HeldModifiers{mods.shift, mods.ctrl, mods.alt});
    return KeyPress{0, code != 0 ? code : key};
}

// The parameters of a CSI or SS3 sequence: numbers split by ';', each
// with sub-parameters split by ':'. A private marker or an intermediate
// byte makes them invalid: those are terminal replies, not keys.
struct Params {
    static constexpr int maxParams = 4;
    static constexpr int maxSubs = 3;
    uint32_t value[maxParams][maxSubs] = {};
    int count = 0;
    bool valid = true;

    uint32_t at(int index, int sub = 0) const { return index < count ? value[index][sub] : 0; }
};

bool addDigit(uint32_t& value, uint8_t byte) {
    value = value * 10 + static_cast<uint32_t>(byte - '0');
    return value < 10000000;
}

Params parseParams(const uint8_t* bytes, int length) {
    Params params;
    if (length == 0) return params;
    params.count = 1;
    int sub = 0;
    for (int i = 0; i < length && params.valid; ++i) {
        const uint8_t byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            params.valid = addDigit(params.value[params.count - 1][sub], byte);
        } else if (byte == ';') {
            params.valid = params.count < Params::maxParams;
            ++params.count;
            sub = 0;
        } else {
            params.valid = byte == ':' && sub + 1 < Params::maxSubs;
            ++sub;
        }
    }
    return params;
}

enum class Effect : uint8_t { nothing, press, modifier, pasteStart, pasteEnd };

struct Decoded {
    Effect effect = Effect::nothing;
    KeyPress key{};
};

Decoded press(const KeyPress& key) { return Decoded{Effect::press, key}; }
constexpr Decoded nothing{};

// kitty's code points for Shift, Ctrl, Alt, the lock keys and the keypad.
constexpr uint32_t kittyCapsLock = 57358;
constexpr uint32_t kittyNumLock = 57360;
constexpr uint32_t kittyPause = 57362;
constexpr uint32_t kittyLeftShift = 57441;
constexpr uint32_t kittyRightMeta = 57452;
constexpr uint32_t kittyKeypad0 = 57399;
constexpr uint32_t kittyKeypadLeft = 57417;
constexpr uint32_t kittyKeypadDelete = 57426;

// The PC scan code of a modifier or lock key that kitty reports.
uint8_t modifierScan(uint32_t code) {
    constexpr uint8_t leftSide[] = {scan::leftShift,   scan::ctrl,        scan::alt,
                                    scan::leftWindows, scan::leftWindows, scan::leftWindows};
    constexpr uint8_t lockKeys[] = {scan::capsLock, scan::scrollLock, scan::numLock};
    if (code >= kittyCapsLock && code <= kittyNumLock) return lockKeys[code - kittyCapsLock];
    if (code < kittyLeftShift || code > kittyRightMeta) return 0;
    const uint32_t index = (code - kittyLeftShift) % 6;
    if (code - kittyLeftShift >= 6 && index == 0) return scan::rightShift;
    return leftSide[index];
}

Decoded specialCodePoint(uint32_t code, const Mods& mods) {
    switch (code) {
    case character::enter: return press(mods.alt ? KeyPress{0, scan::enter} : controlKey(character::enter));
    case character::tab:
        if (mods.shift) return press(KeyPress{0, scan::tab});
        if (mods.alt || mods.ctrl) return press(KeyPress{0, mods.alt ? scan::altTab : scan::ctrlTab});
        return press(controlKey(character::tab));
    case character::esc: return press(KeyPress{mods.alt ? character::none : character::esc, scan::esc});
    case character::backspace:
    case delByte:
        if (mods.alt) return press(KeyPress{0, scan::backspace});
        if (mods.ctrl) return press(KeyPress{character::ctrlBackspace, scan::backspace});
        return press(controlKey(character::backspace));
    default: return nothing;
    }
}

Decoded asciiCodePoint(uint8_t c, const Mods& mods, uint32_t text) {
    if (mods.shift) c = (text >= 32 && text < 127) ? static_cast<uint8_t>(text) : shiftedChar(c);
    if (mods.capsLock && isLetter(c)) c ^= 0x20;
    if (mods.alt) return press(altKey(c));
    if (!mods.ctrl) return press(printableKey(c));
    const int code = ctrlCode(c);
    return code < 0 ? nothing : press(controlKey(static_cast<uint8_t>(code)));
}

Decoded keypadCodePoint(uint32_t code, const Mods& mods) {
    constexpr char keypadChars[] = "0123456789./*-+\r=,";
    constexpr uint8_t keypadNav[] = {scan::left,     scan::right, scan::up,  scan::down,   scan::pageUp,
                                     scan::pageDown, scan::home,  scan::end, scan::insert, scan::del};
    if (code >= kittyKeypadLeft) return press(withModifiers(keypadNav[code - kittyKeypadLeft], mods));
    const auto c = static_cast<uint8_t>(keypadChars[code - kittyKeypad0]);
    return c == '\r' ? specialCodePoint(character::enter, mods) : asciiCodePoint(c, mods, 0);
}

Decoded typedText(uint32_t text) {
    if (text < 127) return press(printableKey(static_cast<uint8_t>(text)));
    const uint8_t cp437 = text == 127 ? uint8_t{0} : cp437FromUnicode(text);
    return cp437 == 0 ? nothing : press(KeyPress{cp437, 0});
}

// A key reported by its Unicode code point (kitty's CSI u, xterm's
// CSI 27;m;c~), with its modifiers and the text it types, if given.
Decoded codePointKey(uint32_t code, const Mods& mods, uint32_t text) {
    if (mods.release) return nothing;
    if (const uint8_t modifier = modifierScan(code); modifier != 0) {
        return Decoded{Effect::modifier, KeyPress{0, modifier}};
    }
    // Ctrl with Pause is the PC's Ctrl-Break; Pause alone goes down like a
    // lock key, typing nothing.
    if (code == kittyPause) {
        return mods.ctrl ? press(KeyPress{character::none, scan::none}) : Decoded{Effect::modifier, KeyPress{}};
    }
    if (code >= kittyKeypad0 && code <= kittyKeypadDelete) return keypadCodePoint(code, mods);
    if (const Decoded special = specialCodePoint(code, mods); special.effect != Effect::nothing) return special;
    // The text a key types is what the layout made of it (AltGr, dead keys).
    if (text >= 32 && !mods.alt && !mods.ctrl) return typedText(text);
    if (code >= 32 && code < 127) return asciiCodePoint(static_cast<uint8_t>(code), mods, text);
    if (code < 128 || mods.alt || mods.ctrl) return nothing;
    const uint8_t cp437 = cp437FromUnicode(text != 0 ? text : code);
    return cp437 == 0 ? nothing : press(KeyPress{cp437, 0});
}

// A key of the sequence table, with the modifiers the terminal added.
Decoded tableKey(uint8_t introducer, uint32_t number, uint8_t finalByte, const Mods& mods) {
    const uint8_t key = keyForSequence(introducer, number, finalByte);
    return key == 0 ? nothing : press(withModifiers(key, mods));
}

// CSI n~ (xterm), and rxvt's CSI n$ (Shift), n^ (Ctrl), n@ (Ctrl-Shift).
Decoded tildeSequence(uint8_t finalByte, const Params& params) {
    Mods mods = modsFrom(params.at(1), params.at(1, 1));
    if (mods.release) return nothing;
    mods.shift = mods.shift || finalByte == '$' || finalByte == '@';
    mods.ctrl = mods.ctrl || finalByte == '^' || finalByte == '@';
    const uint32_t number = params.at(0);
    if (finalByte == '~' && number == 200) return Decoded{Effect::pasteStart, {}};
    if (finalByte == '~' && number == 201) return Decoded{Effect::pasteEnd, {}};
    if (finalByte == '~' && number == 27) return codePointKey(params.at(2), modsFrom(params.at(1), 0), 0);
    return tableKey('[', number, '~', mods);
}

Decoded letterSequence(uint8_t introducer, uint8_t finalByte, const Mods& mods) {
    if (mods.release) return nothing;
    if (finalByte >= 'a' && finalByte <= 'd') { // rxvt's Shift-arrows
        return tableKey(introducer, 0, static_cast<uint8_t>(finalByte - 'a' + 'A'), Mods{});
    }
    return tableKey(introducer, 0, finalByte, mods);
}

Decoded csiSequence(uint8_t finalByte, const Params& params) {
    switch (finalByte) {
    case '~':
    case '$':
    case '^':
    case '@': return tildeSequence(finalByte, params);
    case 'u': return codePointKey(params.at(0), modsFrom(params.at(1), params.at(1, 1)), params.at(2));
    case 'Z': return tableKey('[', 0, 'Z', Mods{});
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        // CSI row;col R is also a cursor position report: only row 1 is a key.
        if (params.at(0) > 1) return nothing;
        [[fallthrough]];
    default: return letterSequence('[', finalByte, modsFrom(params.at(1), params.at(1, 1)));
    }
}

// ESC O x: xterm's application cursor and keypad keys, rxvt's Ctrl-arrows.
Decoded ss3Sequence(uint8_t finalByte, const Params& params) {
    constexpr char keypadChars[] = "*+,-./0123456789";
    const Mods mods = modsFrom(params.count >= 2 ? params.at(1) : params.at(0), params.at(1, 1));
    if (finalByte == 'M') return specialCodePoint(character::enter, mods);
    if (finalByte == 'X') return press(printableKey('='));
    if (finalByte >= 'j' && finalByte <= 'y')
        return press(printableKey(static_cast<uint8_t>(keypadChars[finalByte - 'j'])));
    if (finalByte >= 'a' && finalByte <= 'd') {
        Mods ctrl;
        ctrl.ctrl = true;
        return letterSequence('O', static_cast<uint8_t>(finalByte - 'a' + 'A'), ctrl);
    }
    return letterSequence('O', finalByte, mods);
}

} // namespace

void KeyDecoder::feed(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) feedByte(bytes[i]);
}

void KeyDecoder::endOfRead() { escapeEndedRead_ = state_ == State::escape && !inPaste_; }

bool KeyDecoder::pending() const { return state_ != State::ground || utf8Missing_ > 0 || inPaste_; }

void KeyDecoder::timeout() {
    utf8Missing_ = 0;
    flushPasteHeld();
    inPaste_ = false;
    escapeEndedRead_ = false;
    const bool bare = state_ == State::sequence && sequenceLength_ == 0;
    if (state_ == State::escape) pushPress(controlKey(escByte));
    if (bare) pushPress(altKey(introducer_));
    state_ = State::ground;
}

bool KeyDecoder::next(KeyEvent& out) {
    if (queueCount_ == 0) return false;
    out = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % queueSize;
    --queueCount_;
    return true;
}

void KeyDecoder::feedByte(uint8_t byte) {
    if (inPaste_) {
        pasteByte(byte);
        return;
    }
    switch (state_) {
    case State::ground: groundByte(byte); break;
    case State::escape: escapeByte(byte); break;
    case State::sequence: sequenceByte(byte); break;
    case State::linuxFunction: linuxFunctionByte(byte); break;
    }
}

void KeyDecoder::groundByte(uint8_t byte) {
    if (byte != escByte) {
        textByte(byte);
        return;
    }
    utf8Missing_ = 0; // an unfinished character is dropped
    state_ = State::escape;
}

// The byte after an Esc: a sequence, or Alt with a key.
void KeyDecoder::escapeByte(uint8_t byte) {
    state_ = State::ground;
    const bool escapeAlone = escapeEndedRead_;
    escapeEndedRead_ = false;
    if (byte == '[' || byte == 'O') {
        startSequence(byte);
    } else if (escapeAlone) {
        pushPress(controlKey(escByte));
        feedByte(byte);
    } else if (byte == escByte) {
        pushPress(controlKey(escByte));
        state_ = State::escape;
    } else if (byte >= 0x20 && byte < delByte) {
        pushPress(altKey(byte));
    } else if (byte == 13 || byte == 10) {
        pushPress(KeyPress{0, scan::enter}); // Alt-Enter
    } else if (byte == delByte || byte == 8) {
        pushPress(KeyPress{0, scan::backspace}); // Alt-Backspace
    } else if (byte == 9) {
        pushPress(KeyPress{0, scan::altTab});
    } else {
        // Alt has no PC code with a non-ASCII character: it is typed
        // plainly. An Esc before a control key is the Esc key itself.
        if (byte < 0x80) pushPress(controlKey(escByte));
        textByte(byte);
    }
}

void KeyDecoder::startSequence(uint8_t introducer) {
    state_ = State::sequence;
    introducer_ = introducer;
    sequenceLength_ = 0;
    sequenceTooLong_ = false;
}

// rxvt ends Shift-editing keys with '$', which elsewhere is an
// intermediate byte; after plain numbers it is taken as the end.
bool KeyDecoder::paramsOnly() const {
    for (int i = 0; i < sequenceLength_; ++i) {
        const uint8_t byte = sequence_[i];
        if ((byte < '0' || byte > '9') && byte != ';') return false;
    }
    return introducer_ == '[';
}

void KeyDecoder::sequenceByte(uint8_t byte) {
    if (byte == '$' && paramsOnly()) {
        finishSequence(byte);
    } else if (byte >= 0x20 && byte <= 0x3F) {
        if (sequenceLength_ < maxSequence) sequence_[sequenceLength_++] = byte;
        else sequenceTooLong_ = true;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        finishSequence(byte);
    } else {
        abandonSequence();
        feedByte(byte);
    }
}

// A byte that cannot be part of a sequence ends it unfinished: Esc with
// '[' or 'O' alone was Alt with that key, anything longer is dropped.
void KeyDecoder::abandonSequence() {
    state_ = State::ground;
    if (sequenceLength_ == 0) pushPress(altKey(introducer_));
}

void KeyDecoder::finishSequence(uint8_t finalByte) {
    state_ = State::ground;
    if (introducer_ == '[' && finalByte == '[' && sequenceLength_ == 0) {
        state_ = State::linuxFunction;
        return;
    }
    const Params params = parseParams(sequence_, sequenceLength_);
    if (!params.valid || sequenceTooLong_) return;
    const Decoded decoded = introducer_ == 'O' ? ss3Sequence(finalByte, params) : csiSequence(finalByte, params);
    switch (decoded.effect) {
    case Effect::press: pushPress(decoded.key); break;
    case Effect::modifier: push(KeyEvent{KeyEvent::Kind::modifierOnly, decoded.key}); break;
    case Effect::pasteStart: inPaste_ = true; break;
    case Effect::pasteEnd:
    case Effect::nothing: break;
    }
}

// The Linux console sends F1..F5 as ESC [ [ A..E.
void KeyDecoder::linuxFunctionByte(uint8_t byte) {
    state_ = State::ground;
    if (byte >= 'A' && byte <= 'E') {
        pushPress(KeyPress{0, static_cast<uint8_t>(scan::f1 + (byte - 'A'))});
    } else if (byte < 0x20 || byte >= delByte) {
        feedByte(byte);
    }
}

// Pasted bytes are typed characters; only the end marker is looked for.
void KeyDecoder::pasteByte(uint8_t byte) {
    if (byte == pasteEndMarker[pasteHeld_]) {
        if (++pasteHeld_ < pasteEndLength) return;
        pasteHeld_ = 0;
        inPaste_ = false;
        utf8Missing_ = 0;
        return;
    }
    flushPasteHeld();
    if (byte == escByte) pasteHeld_ = 1;
    else textByte(byte);
}

void KeyDecoder::flushPasteHeld() {
    const int held = pasteHeld_;
    pasteHeld_ = 0;
    for (int i = 0; i < held; ++i) textByte(pasteEndMarker[i]);
}

// A byte that is not part of an escape sequence: a character, a control
// key, or a piece of a UTF-8 character.
void KeyDecoder::textByte(uint8_t byte) {
    if (utf8Missing_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            continueUtf8(byte);
            return;
        }
        utf8Missing_ = 0; // an unfinished character is dropped
    }
    if (byte >= 0x80) typedByte(byte);
    else if (byte < 0x20 || byte == delByte) pushPress(controlKey(byte));
    else pushPress(printableKey(byte));
}

void KeyDecoder::typedByte(uint8_t byte) {
    if (typed_.utf8) {
        startUtf8(byte);
        return;
    }
    const uint8_t code = typed_.byteCode[byte - 0x80];
    if (code != 0) pushPress(KeyPress{code, 0});
}

void KeyDecoder::startUtf8(uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        utf8Missing_ = 1;
        utf8Value_ = byte & 0x1Fu;
        utf8Min_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8Missing_ = 2;
        utf8Value_ = byte & 0x0Fu;
        utf8Min_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8Missing_ = 3;
        utf8Value_ = byte & 0x07u;
        utf8Min_ = 0x10000;
    } // other bytes never start a character and are dropped
}

void KeyDecoder::continueUtf8(uint8_t byte) {
    utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
    if (--utf8Missing_ > 0) return;
    const bool wellFormed = utf8Value_ >= utf8Min_ && utf8Value_ <= 0x10FFFF &&
                            (utf8Value_ < 0xD800 || utf8Value_ > 0xDFFF);
    const uint8_t code = wellFormed ? cp437FromUnicode(utf8Value_) : 0;
    if (code != 0) pushPress(KeyPress{code, 0});
}

// A full queue keeps the keys typed first, as the PC keyboard buffer does.
void KeyDecoder::push(const KeyEvent& event) {
    if (queueCount_ == queueSize) return;
    queue_[(queueHead_ + queueCount_) % queueSize] = event;
    ++queueCount_;
}

void KeyDecoder::pushPress(const KeyPress& key) { push(KeyEvent{KeyEvent::Kind::press, key}); }
