// Commands under DOS: the interpreter is loaded and run by DOS's EXEC
// (INT 21h, AX=4B00h) with the command tail and a copy of our
// environment, while the machine is the system's again: the vectors and
// the BREAK setting as the user had them, the keys typed ahead in the
// BIOS buffer. Afterwards everything is taken back and the screen is read
// as the command left it.
#pragma once
#include <stdint.h>

#include "console/services.h"

class DosDisplay;
class DosKeyboard;
class DosTakeover;

class DosCommandRunner final : public CommandRunner {
public:
    DosCommandRunner(DosTakeover& takeover, DosDisplay& display, DosKeyboard& keyboard)
        : takeover_(takeover), display_(display), keyboard_(keyboard) {}

    // The interpreter in the root of the current drive.
    Text defaultInterpreter() const override { return "\\COMMAND.COM"; }
    CommandStart run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                     CommandKeys& keys) override;

private:
    DosTakeover& takeover_;
    DosDisplay& display_;
    DosKeyboard& keyboard_;
};
