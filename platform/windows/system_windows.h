// The small system services of Windows: the PC timer tick made from the
// performance counter, the environment, the process around Portalix, and
// the console's control events (Ctrl-C, Ctrl-Break, the console closing).
#pragma once
#include <windows.h>

#include <cstdint>

#include "console/services.h"

class WindowsConsole;
class WindowsKeyboard;

// 18.2 ticks a second from the moment the clock is made.
class WindowsClock final : public TickClock {
public:
    WindowsClock();
    uint32_t ticks() const override;
    int32_t msUntilTick(uint32_t tick) const override;

private:
    int64_t elapsed_ms() const;

    LARGE_INTEGER start_{};
    LARGE_INTEGER frequency_{};
};

// Variable names without regard to letter case, as Windows has them.
class WindowsEnvironment final : public Environment {
public:
    bool find(const char* name, Text& value) const override;
};

class WindowsProcess final : public Process {
public:
    // Whether standard input and output are the console is noted now, at start.
    explicit WindowsProcess(WindowsConsole& console);

    void writeStandardOutput(const uint8_t* bytes, uint16_t count) override;
    bool inputRedirected() const override { return inputRedirected_; }
    bool outputRedirected() const override { return outputRedirected_; }
    void restoreConsole(Position cursor) override;
    [[noreturn]] void exitProcess(uint8_t code) override;

private:
    WindowsConsole& console_;
    bool inputRedirected_ = false;
    bool outputRedirected_ = false;
};

// The console's control events. Ctrl-C comes as a key while Portalix
// reads the console, so its event only arrives while a command runs, and
// is the command's; Ctrl-Break becomes a key for Portalix, except while a
// command runs; closing the console gives it back first and ends the run.
class ControlEvents {
public:
    ControlEvents(WindowsKeyboard& keyboard, WindowsConsole& console);
    ~ControlEvents();
    ControlEvents(const ControlEvents&) = delete;
    ControlEvents& operator=(const ControlEvents&) = delete;

    void setCommandRunning(bool running);
    // On the handler's thread.
    BOOL handle(DWORD event);

private:
    WindowsKeyboard& keyboard_;
    WindowsConsole& console_;
    volatile LONG commandRunning_ = 0;
};

// A start-up failure: CR LF, the text, CR LF on standard output. Returns
// the exit code.
int reportStartupFailure(const char* text);
