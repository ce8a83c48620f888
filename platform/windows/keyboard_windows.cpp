/*
 * Reads key presses from the console's input queue and writes others into it. nextEvent does the
 * waiting and takeEvent the reading, which hands out the repeats of a held key before it reads the
 * queue again. handOver and addBreak go the other way, turning keyboard buffer entries into key
 * records.
 */
#include "platform/windows/keyboard_windows.h"

#include "platform/windows/key_translation.h"

namespace {

ConsoleKey consoleKeyOf(const KEY_EVENT_RECORD& record) {
    ConsoleKey key;
    key.down = record.bKeyDown != FALSE;
    key.virtualKey = record.wVirtualKeyCode;
    key.scanCode = record.wVirtualScanCode;
    key.character = record.uChar.UnicodeChar;
    key.controlState = record.dwControlKeyState;
    return key;
}

INPUT_RECORD inputRecordOf(const ConsoleKey& key, bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = key.virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = key.scanCode;
    record.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(key.character);
    record.Event.KeyEvent.dwControlKeyState = key.controlState;
    return record;
}

uint64_t now_ms() { return GetTickCount64(); }

} // namespace

// The records that mean nothing here (keys going up, focus, mouse and
// window events) are read and passed over.
bool WindowsKeyboard::nextEvent(KeyEvent& event, int32_t timeout_ms) {
    const uint64_t start = now_ms();
    for (;;) {
        if (takeEvent(event)) return true;
        DWORD wait = INFINITE;
        if (timeout_ms != forever) {
            // Passed-over records end the wait too, so the time left is worked out anew: of 500 ms
            // with 120 spent, 380 remain. A timeout of 0 looks once and returns.
            const uint64_t spent = now_ms() - start;
            if (spent >= static_cast<uint64_t>(timeout_ms)) return false;
            wait = static_cast<DWORD>(static_cast<uint64_t>(timeout_ms) - spent);
        }
        // An endless wait gives another result only when it fails; the pause then keeps the loop
        // from spinning.
        if (WaitForSingleObject(input_, wait) != WAIT_OBJECT_0 && timeout_ms == forever) Sleep(10);
    }
}

bool WindowsKeyboard::takeEvent(KeyEvent& event) {
    if (repeatsLeft_ > 0) {
        --repeatsLeft_;
        event = repeated_;
        return true;
    }
    DWORD waiting = 0;
    // ReadConsoleInputW blocks on an empty queue, so the count is checked before each read.
    while (GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0) {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, &record, 1, &got) || got == 0) return false;
        if (record.EventType != KEY_EVENT) continue;
        if (!translateKey(consoleKeyOf(record.Event.KeyEvent), event)) continue;
        const WORD count = record.Event.KeyEvent.wRepeatCount;
        // A repeat count of 3 gives this event now and leaves 2 for the next calls.
        if (count > 1) {
            repeated_ = event;
            repeatsLeft_ = static_cast<uint16_t>(count - 1);
        }
        return true;
    }
    return false;
}

void WindowsKeyboard::discardTyped() {
    FlushConsoleInputBuffer(input_);
    // Without this, repeats already taken from the queue would still arrive after the flush.
    repeatsLeft_ = 0;
}

void WindowsKeyboard::handOver(const KeyPress* keys, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        ConsoleKey key;
        // An entry that no key makes is left out, and the rest still go over.
        if (!consoleKeyFor(keys[i], key)) continue;
        const INPUT_RECORD records[2] = {inputRecordOf(key, true), inputRecordOf(key, false)};
        DWORD written = 0;
        WriteConsoleInputW(input_, records, 2, &written);
    }
}

void WindowsKeyboard::addBreak() {
    ConsoleKey key;
    // Code 0 with scan::none becomes the Ctrl-Break record, which translateKey turns back into the
    // same entry.
    consoleKeyFor(KeyPress{0, scan::none}, key);
    const INPUT_RECORD record = inputRecordOf(key, true);
    DWORD written = 0;
    WriteConsoleInputW(input_, &record, 1, &written);
}
