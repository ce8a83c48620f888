#include "console/keyboard.h"

namespace {

bool delivers(KeyPress key) { return key.charCode != 0 || isDeliveredExtendedKey(key.scanCode); }

} // namespace

KeyPress Keyboard::readEntry() {
    KeyPress key{};
    for (;;) {
        collectTyped();
        while (pop(key)) {
            if (delivers(key)) return key;
        }
        KeyEvent event{};
        if (source_.nextEvent(event, KeySource::forever)) add(event);
    }
}

Text Keyboard::readKey() {
    const KeyPress key = readEntry();
    return Text(&key.charCode, 1);
}

void Keyboard::waitKey(int32_t seconds) {
    collectTyped(); // typed before the wait: kept, but they do not end it
    const uint32_t ticks = countdownTicks(seconds);
    const uint32_t endTick = clock_.ticks() + ticks;
    for (;;) {
        const int32_t timeout_ms = ticks == 0 ? KeySource::forever : clock_.msUntilTick(endTick);
        KeyEvent event{};
        if (source_.nextEvent(event, timeout_ms)) {
            add(event);
            return;
        }
        if (ticks != 0 && static_cast<int32_t>(clock_.ticks() - endTick) >= 0) return;
    }
}

void Keyboard::discardAll() {
    source_.discardTyped();
    clear();
}

// A modifier alone, or a key the buffer would drop, gives the prompt
// nothing to read, so it does not end the wait.
void Keyboard::waitForAnyPress() {
    KeyEvent event{};
    while (!source_.nextEvent(event, KeySource::forever) || event.kind != KeyEvent::Kind::press ||
           !delivers(event.key)) {
    }
}

// Only as many as the buffer holds: the rest wait at the source, in the
// order typed, until reading has made room, so a long burst (a pasted
// line) loses nothing.
void Keyboard::collectTyped() {
    KeyEvent event{};
    while (count_ < capacity && source_.nextEvent(event, 0)) add(event);
}

void Keyboard::handOver(CommandKeys& keys) {
    keys.count = count_;
    for (uint16_t i = 0; i < count_; ++i) keys.entries[i] = entry(i);
    clear();
}

void Keyboard::takeBack(const CommandKeys& keys) {
    for (uint16_t i = 0; i < keys.count && i < CommandKeys::capacity; ++i) {
        add(KeyEvent{KeyEvent::Kind::press, keys.entries[i]});
    }
}

void Keyboard::add(const KeyEvent& event) {
    if (event.kind != KeyEvent::Kind::press) return; // a modifier alone adds nothing
    if (count_ == capacity) return;                  // the buffer is full: the key is dropped, as the BIOS drops it
    entries_[(head_ + count_) % capacity] = event.key;
    ++count_;
}

bool Keyboard::pop(KeyPress& key) {
    if (count_ == 0) return false;
    key = entries_[head_];
    head_ = static_cast<uint16_t>((head_ + 1) % capacity);
    --count_;
    return true;
}

uint32_t countdownTicks(int32_t seconds) {
    if (seconds < 1 || seconds > 131071) return 0;
    const uint32_t n = static_cast<uint32_t>(seconds);
    return 18 * n + (n + 2) / 5;
}

Text toUpper(const Text& text) {
    return Text::mapped(text, [](uint8_t c) -> uint8_t {
        return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
    });
}
