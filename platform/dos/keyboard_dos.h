// The PC keyboard as Portalix's key source. Key presses come from the
// BIOS keyboard buffer (INT 16h) exactly as it stores them; the hooked
// keyboard interrupt tells when any key went down, a Shift alone included.
#pragma once
#include <stdint.h>

#include "console/key_press.h"
#include "console/services.h"

class DosKeyboard final : public KeySource {
public:
    explicit DosKeyboard(const TickClock& clock);

    bool nextEvent(KeyEvent& event, int32_t timeout_ms) override;
    void discardTyped() override;

    // Keys typed ahead go back into the BIOS buffer for a command, as many
    // as it holds.
    void handOver(const KeyPress* keys, uint16_t count);
    // Keys that went down while a command had the keyboard are not ours.
    void forgetKeyDowns();

private:
    bool takeEvent(KeyEvent& event);
    bool takeBuffered(KeyPress& key);

    const TickClock& clock_;
    bool enhanced_ = false; // the BIOS knows the 101/102-key keyboard's services
};
