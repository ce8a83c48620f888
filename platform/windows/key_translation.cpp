#include "platform/windows/key_translation.h"

#include "platform/common/modified_keys.h"
#include "platform/windows/wide_text.h"

namespace {

namespace vk {
constexpr uint16_t back = 0x08;
constexpr uint16_t tab = 0x09;
constexpr uint16_t enter = 0x0D;
constexpr uint16_t shift = 0x10;
constexpr uint16_t control = 0x11;
constexpr uint16_t menu = 0x12; // Alt
constexpr uint16_t pause = 0x13;
constexpr uint16_t capital = 0x14;
constexpr uint16_t escape = 0x1B;
constexpr uint16_t space = 0x20;
constexpr uint16_t leftWindows = 0x5B;
constexpr uint16_t rightWindows = 0x5C;
constexpr uint16_t apps = 0x5D;
constexpr uint16_t numLock = 0x90;
constexpr uint16_t scrollLock = 0x91;
constexpr uint16_t leftShift = 0xA0; // ..0xA5: left and right Shift, Ctrl, Alt
constexpr uint16_t rightAlt = 0xA5;
constexpr uint16_t minus = 0xBD;
constexpr uint16_t equals = 0xBB; // the key with = and +
} // namespace vk

enum class Modifier : uint8_t { none, shift, ctrl, alt };

// The cursor, editing and function keys by their virtual keys, as the
// codes they have without a modifier; the BIOS's rule gives the rest.
struct PlainKey {
    uint16_t virtualKey;
    uint8_t scanCode;
};

constexpr PlainKey plainKeys[] = {
    {0x24, scan::home},   {0x26, scan::up},  {0x21, scan::pageUp}, {0x25, scan::left},
    {0x27, scan::right},  {0x23, scan::end}, {0x28, scan::down},   {0x22, scan::pageDown},
    {0x2D, scan::insert}, {0x2E, scan::del}, {0x7A, scan::f11},    {0x7B, scan::f12},
};

// Keys that type a character alone and have a code of their own only with
// a modifier: the codes by the modifier held, 0 where the key types its
// character instead.
struct ExtendedKey {
    uint16_t virtualKey;
    uint8_t codes[4]; // none, Shift, Ctrl, Alt
};

constexpr ExtendedKey extendedKeys[] = {
    {vk::tab, {0, scan::tab, scan::ctrlTab, scan::altTab}},
    {vk::enter, {0, 0, 0, scan::enter}},
    {vk::back, {0, 0, 0, scan::backspace}},
    {vk::escape, {0, 0, 0, scan::esc}},
};

constexpr uint16_t f1 = 0x70;
constexpr uint8_t droppedEntry = 0xFF; // a scan code no key delivers
constexpr uint16_t f10 = 0x79;

// The scan codes of the letter keys A to Z, as Alt with a letter reports them.
constexpr uint8_t letterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool isModifierKey(uint16_t key) {
    return key == vk::shift || key == vk::control || key == vk::menu || key == vk::capital || key == vk::numLock ||
           key == vk::scrollLock || key == vk::leftWindows || key == vk::rightWindows || key == vk::apps ||
           (key >= vk::leftShift && key <= vk::rightAlt);
}

// AltGr is Ctrl with the right Alt; where it types a character, that is
// what the key is, not an Alt combination.
Modifier modifierOf(const ConsoleKey& key) {
    const bool alt = (key.controlState & (console_state::leftAlt | console_state::rightAlt)) != 0;
    const bool ctrl = (key.controlState & (console_state::leftCtrl | console_state::rightCtrl)) != 0;
    if (alt && !(ctrl && key.character != 0)) return Modifier::alt;
    if (ctrl) return Modifier::ctrl;
    if ((key.controlState & console_state::shift) != 0) return Modifier::shift;
    return Modifier::none;
}

uint8_t plainScanOf(uint16_t virtualKey) {
    if (virtualKey >= f1 && virtualKey <= f10) return static_cast<uint8_t>(scan::f1 + (virtualKey - f1));
    for (const PlainKey& entry : plainKeys) {
        if (entry.virtualKey == virtualKey) return entry.scanCode;
    }
    return 0;
}

// The extended code for the key with the modifier, 0 for none.
uint8_t extendedCode(uint16_t virtualKey, Modifier modifier) {
    if (const uint8_t plain = plainScanOf(virtualKey); plain != 0) {
        return modifiedKeyScan(plain, HeldModifiers{modifier == Modifier::shift, modifier == Modifier::ctrl,
                                                    modifier == Modifier::alt});
    }
    const auto held = static_cast<uint8_t>(modifier);
    for (const ExtendedKey& entry : extendedKeys) {
        if (entry.virtualKey == virtualKey) return entry.codes[held];
    }
    return 0;
}

// Alt with a letter, a digit, minus or equals: the codes the BIOS gives.
uint8_t altCode(uint16_t virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return letterScans[virtualKey - 'A'];
    if (virtualKey >= '1' && virtualKey <= '9') return static_cast<uint8_t>(scan::alt1 + (virtualKey - '1'));
    if (virtualKey == '0') return static_cast<uint8_t>(scan::alt1 + 9);
    if (virtualKey == vk::minus) return scan::altMinus;
    if (virtualKey == vk::equals) return scan::altEquals;
    return 0;
}

void setPress(KeyEvent& event, uint8_t charCode, uint8_t scanCode) {
    event.kind = KeyEvent::Kind::press;
    event.key = KeyPress{charCode, scanCode};
}

void setNothing(KeyEvent& event) {
    event.kind = KeyEvent::Kind::modifierOnly;
    event.key = KeyPress{};
}

uint8_t characterCode(wchar_t character) {
    return character < 0x80 ? static_cast<uint8_t>(character) : codeOfGlyph(character);
}

// A character typed as Alt with digits on the keypad comes with the Alt
// key going up; on the PC it is an entry of that character alone.
bool composedCharacter(const ConsoleKey& key, KeyEvent& event) {
    if (key.virtualKey != vk::menu || key.character == 0) return false;
    const uint8_t typed = characterCode(static_cast<wchar_t>(key.character));
    if (typed == '?' && key.character != '?') return false; // no such character on the PC
    setPress(event, typed, 0);
    return true;
}

} // namespace

bool translateKey(const ConsoleKey& key, KeyEvent& event) {
    if (!key.down) return composedCharacter(key, event);
    if (key.virtualKey == virtualKeyCancel) {
        setPress(event, 0, scan::none);
        return true;
    }
    if (isModifierKey(key.virtualKey) || key.virtualKey == vk::pause) {
        setNothing(event);
        return true;
    }
    const Modifier modifier = modifierOf(key);
    const uint8_t scanCode = static_cast<uint8_t>(key.scanCode);
    if (const uint8_t extended = extendedCode(key.virtualKey, modifier); extended != 0) {
        setPress(event, 0, extended);
    } else if (modifier == Modifier::alt) {
        // Alt with any other key: an entry the buffer drops.
        const uint8_t alt = altCode(key.virtualKey);
        setPress(event, 0, alt != 0 ? alt : droppedEntry);
    } else if (key.character != 0) {
        const uint8_t typed = characterCode(static_cast<wchar_t>(key.character));
        if (typed == '?' && key.character != '?') setNothing(event); // no such character on the PC
        else setPress(event, typed, scanCode);
    } else {
        setNothing(event);
    }
    return true;
}

namespace {

uint16_t virtualKeyOfCharacter(uint8_t code) {
    if (code >= 'a' && code <= 'z') return static_cast<uint16_t>(code - 'a' + 'A');
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
    switch (code) {
    case 8: return vk::back;
    case 9: return vk::tab;
    case 13: return vk::enter;
    case 27: return vk::escape;
    case ' ': return vk::space;
    default: return 0;
    }
}

constexpr uint32_t stateOf[4] = {0, console_state::shift, console_state::leftCtrl, console_state::leftAlt};

// True when the key with the modifier gives the code; its record then says so.
bool givesCode(uint16_t key, uint8_t held, uint8_t scanCode, uint16_t& virtualKey, uint32_t& state) {
    if (extendedCode(key, static_cast<Modifier>(held)) != scanCode) return false;
    virtualKey = key;
    state = stateOf[held];
    return true;
}

bool findExtended(uint8_t scanCode, uint16_t& virtualKey, uint32_t& state) {
    for (uint8_t held = 0; held < 4; ++held) {
        for (uint16_t key = f1; key <= f10; ++key) {
            if (givesCode(key, held, scanCode, virtualKey, state)) return true;
        }
        for (const PlainKey& entry : plainKeys) {
            if (givesCode(entry.virtualKey, held, scanCode, virtualKey, state)) return true;
        }
        for (const ExtendedKey& entry : extendedKeys) {
            if (givesCode(entry.virtualKey, held, scanCode, virtualKey, state)) return true;
        }
    }
    for (uint16_t key = '0'; key <= vk::minus; ++key) {
        if (altCode(key) == scanCode) {
            virtualKey = key;
            state = console_state::leftAlt;
            return true;
        }
    }
    return false;
}

} // namespace

bool consoleKeyFor(KeyPress key, ConsoleKey& record) {
    record = ConsoleKey{};
    record.down = true;
    record.scanCode = key.scanCode;
    if (key.charCode != 0) {
        record.character = key.charCode < 0x80 ? key.charCode : glyphOf(key.charCode);
        record.virtualKey = virtualKeyOfCharacter(key.charCode);
        return true;
    }
    if (key.scanCode == scan::none) {
        record.virtualKey = virtualKeyCancel;
        record.controlState = console_state::leftCtrl;
        return true;
    }
    return findExtended(key.scanCode, record.virtualKey, record.controlState);
}
