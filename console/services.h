// The small service interfaces the core talks to. The back ends of each
// platform (POSIX, MS-DOS, Windows) implement them; tests swap in fakes.
#pragma once
#include <stdint.h>

#include "console/failure.h"
#include "console/key_press.h"
#include "console/screen.h"
#include "console/text.h"

enum class CursorShape : uint8_t { hidden, underline, lowerHalf };

struct CursorView {
    CursorShape shape = CursorShape::hidden;
    Position position{};
};

// Shows the screen grid. present may send only what changed since the
// last call; the core calls it before every wait and before a command.
class Display {
public:
    virtual void present(const Screen& screen, CursorView cursor) = 0;
    virtual void beep() = 0;

protected:
    ~Display() = default;
};

// The keyboard as the platform reports it.
class KeySource {
public:
    static constexpr int32_t forever = -1;
    // Waits up to timeout_ms (forever: no limit) for the next key going
    // down; false when the time ran out first.
    virtual bool nextEvent(KeyEvent& event, int32_t timeout_ms) = 0;
    // Throws away what was typed and not yet reported.
    virtual void discardTyped() = 0;

protected:
    ~KeySource() = default;
};

// The PC timer tick, 18.2 a second, counted from an arbitrary start.
class TickClock {
public:
    virtual uint32_t ticks() const = 0;
    // Milliseconds until the given tick begins; 0 when it has begun.
    virtual int32_t msUntilTick(uint32_t tick) const = 0;

protected:
    ~TickClock() = default;
};

class Environment {
public:
    // The value of the first variable named exactly name (case-sensitive).
    virtual bool find(const char* name, Text& value) const = 0;

protected:
    ~Environment() = default;
};

enum class CommandStart : uint8_t { started, outOfMemory, cannotStart };

// The keys of the keyboard buffer around a command: going in, those typed
// ahead, which it reads before anything typed later; coming back, those it
// left unread, oldest first, whether typed ahead or while it ran.
struct CommandKeys {
    static constexpr uint16_t capacity = 256;
    KeyPress entries[capacity]{};
    uint16_t count = 0;
};

// Hands the machine to a command interpreter and waits for it to end.
class CommandRunner {
public:
    // The interpreter used when COMSPEC is not set.
    virtual Text defaultInterpreter() const = 0;
    // Runs interpreter with the command tail ("/C " + text, or empty). The
    // command starts on screen at the cursor; its output lands in screen.
    // On return cursor holds where the command left the display's cursor,
    // and keys the keys it did not read.
    virtual CommandStart run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                             CommandKeys& keys) = 0;

protected:
    ~CommandRunner() = default;
};

// The process around Portalix: standard output, the exit, and giving the
// console back as it was found.
class Process {
public:
    virtual void writeStandardOutput(const uint8_t* bytes, uint16_t count) = 0;
    // Standard input / output is not the console (a file, a pipe, a device).
    virtual bool inputRedirected() const = 0;
    virtual bool outputRedirected() const = 0;
    // The display's cursor at the given position, with its start-up shape
    // and visibility; terminal modes and system settings as found.
    virtual void restoreConsole(Position cursor) = 0;
    [[noreturn]] virtual void exitProcess(uint8_t code) = 0;

protected:
    ~Process() = default;
};
