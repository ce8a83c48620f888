// The system around Portalix under DOS: what it takes over while it runs
// (the interrupt vectors and the BREAK setting), the PC timer tick that
// the hooked tick interrupt counts, the environment block, and the process
// with its standard output and its end.
#pragma once
#include <stdint.h>

#include "console/services.h"

class DosDisplay;

// Portalix's own handlers in the vectors of the divide fault, the
// keyboard, Ctrl-Break, the timer tick, DOS's Ctrl-C and the critical
// error, and DOS's own Ctrl-Break checking off. What was there is noted
// anew at every takeOver, since a command may have changed it, and put
// back by giveBack: at every end and while a command runs.
class DosTakeover {
public:
    void takeOver();
    void giveBack();

    static constexpr uint8_t vectorCount = 6;

private:
    uint32_t previous_[vectorCount] = {};
    uint8_t userBreakChecking_ = 0;
    bool taken_ = false;
};

// 18.2 ticks a second, counted by Portalix's own tick handler.
class DosClock final : public TickClock {
public:
    // A tick lasts 54.9 ms; 55 keeps the sums in 32 bits and errs on the late side.
    static constexpr int32_t tick_ms = 55;

    uint32_t ticks() const override;
    int32_t msUntilTick(uint32_t tick) const override;
};

class DosEnvironment final : public Environment {
public:
    bool find(const char* name, Text& value) const override;
};

class DosProcess final : public Process {
public:
    // Whether standard input and output are the console is asked now, at start.
    DosProcess(DosDisplay& display, DosTakeover& takeover);

    void writeStandardOutput(const uint8_t* bytes, uint16_t count) override;
    bool inputRedirected() const override { return inputRedirected_; }
    bool outputRedirected() const override { return outputRedirected_; }
    void restoreConsole(Position cursor) override;
    [[noreturn]] void exitProcess(uint8_t code) override;

private:
    DosDisplay& display_;
    DosTakeover& takeover_;
    bool inputRedirected_ = false;
    bool outputRedirected_ = false;
};
