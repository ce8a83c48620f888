// The command interpreter on a POSIX host: it runs on a pseudo-terminal
// of 80x25 in a session of its own, a terminal emulator turns its output
// into cells of our Screen, and the display shows them as they come, the
// rows it scrolls off the top going to the display's scrollback. The
// user's keys go to it raw while it runs; our own terminal stays ours.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "console/services.h"
#include "platform/posix/terminal/scrollback.h"
#include "platform/posix/terminal/terminal_trace_posix.h"

class PosixCommandRunner final : public CommandRunner {
public:
    // terminalFd is where the user's key bytes come from while a command
    // runs; -1 when there is no terminal (the command sees only the keys
    // typed ahead). redrawFd, where there is one, is readable when the
    // display must be drawn again whole (a resize, a return from a stop):
    // the frame is then shown at once, and the display's present empties it.
    // Without a scrollback, rows scrolled off are dropped. The key bytes
    // read go to the trace, where there is one. codeset names the
    // character set commands speak; nullptr: their locale's, looked up as
    // each starts.
    PosixCommandRunner(Display& display, int terminalFd, int redrawFd = -1, Scrollback* scrollback = nullptr,
                       const TerminalTrace* trace = nullptr, const char* codeset = nullptr);

    // COMMAND.COM beside the running program, else in the folder that the
    // installation puts it in, found from the program's own folder.
    Text defaultInterpreter() const override;
    CommandStart run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                     CommandKeys& keys) override;

    // How often the display is redrawn at most while output streams in.
    static constexpr int frameInterval_ms = 16;

private:
    Display& display_;
    int terminalFd_ = -1;
    int redrawFd_ = -1;
    Scrollback* scrollback_ = nullptr;
    const TerminalTrace* trace_ = nullptr;
    const char* codeset_ = nullptr;
};
