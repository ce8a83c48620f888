// The terminal given back on the ways out that the core never sees: a
// fatal signal, a stop from outside (and taken again on the return from
// it), and the wake-up that a resize or that return needs. The handlers
// may only write bytes prepared in advance and call tcsetattr, so all
// they need is handed over once, before the terminal is changed.
#pragma once
#include <termios.h>

#include <string>

#include "platform/posix/terminal/terminal_trace_posix.h"

struct SignalHandover {
    int ttyFd = -1;
    termios original{};
    termios raw{};
    // The cursor below the grid, visible, plain colours: for any end.
    std::string restore;
    // Where what the handlers write is traced too; none when off.
    const TerminalTrace* trace = nullptr;
};

namespace terminal_signals {

// Installs the handlers and the wake pipe; false when the pipe cannot be made.
bool install(const SignalHandover& handover);
// The input modes that are on (the keypad's, the key reporting, ...):
// the codes that switch them off, written at any end and at a stop, and
// the codes that switch them on again after it.
void setInputModes(const std::string& off, const std::string& on);
// The program has given the terminal back itself; the handlers leave it be.
void disarm();
// Readable after a resize or a return from a stop.
int wakeFd();
// Empties the wake pipe; true when a full redraw became due since the last call.
bool takeRedraw();

} // namespace terminal_signals
