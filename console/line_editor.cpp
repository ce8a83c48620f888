#include "console/line_editor.h"

namespace {

constexpr uint16_t tabWidth = 8;

bool inRange(uint8_t code, uint8_t low, uint8_t high) { return code >= low && code <= high; }

// Keys that have no use on one line, so the user hears that they did nothing.
bool isBeepKey(uint8_t code) {
    switch (code) {
    case scan::up:
    case scan::down:
    case scan::pageUp:
    case scan::pageDown:
    case scan::ctrlHome:
    case scan::ctrlPageUp:
    case scan::ctrlPageDown:
    case scan::tab: return true; // Shift-Tab
    default: break;
    }
    return isAltLetterScan(code) || inRange(code, scan::alt1, scan::alt1 + 9) ||
           inRange(code, scan::shiftF1, scan::altF1 + 9) || inRange(code, scan::shiftF11, scan::altF12);
}

bool isLineSeparator(uint8_t code) { return code == ' ' || code == character::tab || code == character::lineFeed; }

uint16_t skipSeparators(const uint8_t* bytes, uint16_t length, uint16_t from) {
    while (from < length && isLineSeparator(bytes[from])) ++from;
    return from;
}

// Behind the closing quote only separators may follow.
ConvertedLine convertQuoted(const uint8_t* bytes, uint16_t length, uint16_t first) {
    uint16_t end = first;
    while (end < length && bytes[end] != '"') ++end;
    ConvertedLine line{LineConversion::value, first, static_cast<uint16_t>(end - first)};
    if (end < length && skipSeparators(bytes, length, end + 1) != length) {
        line.outcome = LineConversion::redo;
    }
    return line;
}

// A comma would start a second value, which a line for one value cannot hold.
ConvertedLine convertPlain(const uint8_t* bytes, uint16_t length, uint16_t first) {
    uint16_t end = first;
    while (end < length && bytes[end] != ',') ++end;
    if (end < length) return ConvertedLine{};
    while (end > first && bytes[end - 1] == ' ') --end;
    return ConvertedLine{LineConversion::value, first, static_cast<uint16_t>(end - first)};
}

} // namespace

// Control characters other than the editing ones are not typed into the
// line: a stray Ctrl-letter would put an invisible code into a file name
// or a number. They are ignored without a beep, like a plain function key.
KeyOutcome LineEditor::handle(KeyPress key) {
    switch (key.charCode) {
    case character::none: return key.scanCode == scan::none ? KeyOutcome::breakLine : handleExtended(key.scanCode);
    case character::ctrlC: return KeyOutcome::breakLine;
    case character::enter: return KeyOutcome::enter;
    case character::backspace: return backspace();
    case character::tab: return typeRepeated(' ', static_cast<uint16_t>(tabWidth - cursor_ % tabWidth));
    case character::esc:
        length_ = cursor_ = 0;
        mode_ = EditMode::overwrite;
        return KeyOutcome::edited;
    default: return handleCharacter(key.charCode);
    }
}

KeyOutcome LineEditor::handleCharacter(uint8_t code) {
    if (code < ' ') return KeyOutcome::ignored;
    return typeRepeated(code, 1);
}

// Alt with the minus or the equals key is delivered by the keyboard but
// means nothing here; it is ignored like F1 to F12.
KeyOutcome LineEditor::handleExtended(uint8_t scanCode) {
    switch (scanCode) {
    case scan::insert:
        mode_ = mode_ == EditMode::overwrite ? EditMode::insert : EditMode::overwrite;
        return KeyOutcome::edited;
    case scan::del:
        if (cursor_ < length_) removeAt(cursor_);
        return KeyOutcome::edited;
    case scan::ctrlEnd:
        length_ = cursor_;
        mode_ = EditMode::overwrite;
        return KeyOutcome::edited;
    case scan::right: return typeBlankOrStepRight();
    case scan::left:
    case scan::home:
    case scan::end:
    case scan::ctrlLeft:
    case scan::ctrlRight: return handleMove(scanCode);
    default: return isBeepKey(scanCode) ? KeyOutcome::beep : KeyOutcome::ignored;
    }
}

KeyOutcome LineEditor::handleMove(uint8_t scanCode) {
    switch (scanCode) {
    case scan::left:
        if (cursor_ > 0) --cursor_;
        break;
    case scan::home: cursor_ = 0; break;
    case scan::end: cursor_ = length_; break;
    case scan::ctrlLeft: cursor_ = previousWordStart(); break;
    default: cursor_ = nextWordStart(); break;
    }
    mode_ = EditMode::overwrite;
    return KeyOutcome::edited;
}

// A refused character leaves the whole line as it was, mode included.
KeyOutcome LineEditor::typeRepeated(uint8_t character, uint16_t count) {
    const uint16_t reach = static_cast<uint16_t>(cursor_ + count);
    const uint16_t newLength = mode_ == EditMode::insert ? static_cast<uint16_t>(length_ + count)
                               : reach > length_         ? reach
                                                         : length_;
    if (newLength > maxLength) return KeyOutcome::beep;
    if (mode_ == EditMode::insert) {
        for (uint16_t i = length_; i > cursor_; --i) text_[i - 1 + count] = text_[i - 1];
    }
    for (uint16_t i = cursor_; i < reach; ++i) text_[i] = character;
    cursor_ = reach;
    length_ = newLength;
    return KeyOutcome::edited;
}

KeyOutcome LineEditor::typeBlankOrStepRight() {
    if (cursor_ == length_) {
        if (typeRepeated(' ', 1) == KeyOutcome::beep) return KeyOutcome::beep;
    } else {
        ++cursor_;
    }
    mode_ = EditMode::overwrite;
    return KeyOutcome::edited;
}

// At the start of the line there is nothing before the cursor, so the
// character under it goes instead.
KeyOutcome LineEditor::backspace() {
    if (cursor_ > 0) {
        --cursor_;
        removeAt(cursor_);
    } else if (length_ > 0) {
        removeAt(0);
    }
    return KeyOutcome::edited;
}

void LineEditor::removeAt(uint16_t index) {
    for (uint16_t i = index; i + 1 < length_; ++i) text_[i] = text_[i + 1];
    --length_;
}

uint16_t LineEditor::previousWordStart() const {
    uint16_t index = cursor_;
    while (index > 0 && !isWordCharacter(index - 1)) --index;
    while (index > 0 && isWordCharacter(index - 1)) --index;
    return index;
}

uint16_t LineEditor::nextWordStart() const {
    uint16_t index = cursor_;
    while (index < length_ && isWordCharacter(index)) ++index;
    while (index < length_ && !isWordCharacter(index)) ++index;
    return index;
}

// Words are made of the plain letters and digits only; the accented
// letters above 127 separate words like punctuation does.
bool LineEditor::isWordCharacter(uint16_t index) const {
    const uint8_t c = text_[index];
    return inRange(c, 'A', 'Z') || inRange(c, 'a', 'z') || inRange(c, '0', '9');
}

ConvertedLine convertLine(const uint8_t* bytes, uint16_t length) {
    const uint16_t first = skipSeparators(bytes, length, 0);
    if (first < length && bytes[first] == '"') {
        return convertQuoted(bytes, length, static_cast<uint16_t>(first + 1));
    }
    return convertPlain(bytes, length, first);
}
