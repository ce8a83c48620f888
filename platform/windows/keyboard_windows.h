// The Windows console's input as Portalix's key source: key records from
// ReadConsoleInputW, translated as the PC keyboard buffer has them, and
// Ctrl-Break, which the console reports as a control event, put into the
// input as the key it is on the PC. Ctrl-C is a key (processed input is
// off while Portalix has the console). A key held down whose repeats the
// console counted in one record is that many key presses.
#pragma once
#include <windows.h>

#include <cstdint>

#include "console/key_press.h"
#include "console/services.h"

class WindowsKeyboard final : public KeySource {
public:
    explicit WindowsKeyboard(HANDLE input) : input_(input) {}

    bool nextEvent(KeyEvent& event, int32_t timeout_ms) override;
    void discardTyped() override;

    // Keys typed ahead go back into the console's input for a command.
    void handOver(const KeyPress* keys, uint16_t count);
    // Ctrl-Break as a key, from the console's control handler.
    void addBreak();

private:
    bool takeEvent(KeyEvent& event);

    HANDLE input_;
    KeyEvent repeated_{};
    uint16_t repeatsLeft_ = 0;
};
