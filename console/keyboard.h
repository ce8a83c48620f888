// The keyboard buffer and the operations on it: readKey, waitKey and the
// key waits of the exit prompt. Keys typed ahead are never thrown away,
// except where a report discards them on purpose.
#pragma once
#include <stdint.h>

#include "console/key_press.h"
#include "console/services.h"
#include "console/text.h"

class Keyboard {
public:
    static constexpr uint16_t capacity = CommandKeys::capacity;

    Keyboard(KeySource& source, TickClock& clock) : source_(source), clock_(clock) {}

    // The oldest entry that readKey would deliver, waiting for one if
    // needed; keys that deliver nothing are dropped on the way.
    KeyPress readEntry();
    // readEntry as a one-character text; a key with no character is code 0.
    Text readKey();
    // Waits until a key goes down during the wait, or the seconds run out.
    void waitKey(int32_t seconds);
    // Everything typed so far is thrown away.
    void discardAll();
    // Waits for one key press of any kind and consumes it.
    void waitForAnyPress();

    uint16_t count() const { return count_; }
    KeyPress entry(uint16_t index) const { return entries_[(head_ + index) % capacity]; }
    void clear() { head_ = count_ = 0; }
    // The buffered entries, oldest first, move to a command that gets
    // them; what it leaves unread comes back behind anything still here.
    void handOver(CommandKeys& keys);
    void takeBack(const CommandKeys& keys);

    // Entries that arrived already go into the buffer without waiting.
    void collectTyped();

private:
    void add(const KeyEvent& event);
    bool pop(KeyPress& key);

    KeySource& source_;
    TickClock& clock_;
    KeyPress entries_[capacity]{};
    uint16_t head_ = 0;
    uint16_t count_ = 0;
};

// Ticks of a waitKey countdown: 18.2 per second, rounded; 0 for no countdown.
uint32_t countdownTicks(int32_t seconds);

// A copy with the letters a..z in capitals; every other byte unchanged.
Text toUpper(const Text& text);
