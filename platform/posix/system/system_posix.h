// The small system services of a POSIX host: the PC timer tick made from
// the monotonic clock, the environment, and the process around Portalix.
#pragma once
#include <cstdint>
#include <functional>

#include "console/services.h"

// 18.2 ticks a second from the moment the clock is made.
class PosixClock final : public TickClock {
public:
    PosixClock();
    uint32_t ticks() const override;
    int32_t msUntilTick(uint32_t tick) const override;

private:
    int64_t elapsed_ms() const;

    int64_t start_ms_ = 0;
};

class PosixEnvironment final : public Environment {
public:
    bool find(const char* name, Text& value) const override;
};

class PosixProcess final : public Process {
public:
    // Whether standard input and output are the console is noted now, at
    // start. The console is given back by the terminal, which the caller
    // has taken over.
    explicit PosixProcess(std::function<void(Position)> giveBackConsole);

    void writeStandardOutput(const uint8_t* bytes, uint16_t count) override;
    bool inputRedirected() const override { return inputRedirected_; }
    bool outputRedirected() const override { return outputRedirected_; }
    void restoreConsole(Position cursor) override;
    [[noreturn]] void exitProcess(uint8_t code) override;

private:
    std::function<void(Position)> giveBackConsole_;
    bool inputRedirected_ = false;
    bool outputRedirected_ = false;
};

// The process made fit for the run, before anything else is opened:
// standard input, output and error closed at the start are opened on
// /dev/null, so that no file or pipe of Portalix's own takes their numbers
// (and the failure report goes nowhere instead of into one of them); and
// a write past the file size limit fails (as a full disk) instead of
// ending the process half-way through a line.
void prepareProcess();

// A start-up failure: CR LF, the text, CR LF on standard output, before
// the terminal has been touched. Returns the exit code.
int reportStartupFailure(const char* text);
