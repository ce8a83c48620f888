// A record of every byte Portalix reads from the user's terminal and
// writes to it, for a report from a terminal that misbehaves: with
// PORTALIX_TRACE=FILE each read and write is appended to FILE as a line,
// the milliseconds since the start, "<" for what the terminal sent or ">"
// for what went to it, and the bytes, printable ASCII as it is and the
// rest escaped (\e, \r, \n, \t, \\, \xHH); a long one goes on in lines
// marked "<+" or ">+". Off, it opens nothing and costs a test of a number.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum class TraceDirection : uint8_t { fromTerminal, toTerminal };

class TerminalTrace {
public:
    // Off where path is null or empty, or the file cannot be opened (the
    // run goes on without a trace). The first line says when and on what
    // terminal the trace began.
    explicit TerminalTrace(const char* path);
    TerminalTrace(const TerminalTrace&) = delete;
    TerminalTrace& operator=(const TerminalTrace&) = delete;
    ~TerminalTrace();

    bool on() const { return fd_ >= 0; }
    // Allocates nothing and calls only clock_gettime and write, so the
    // signal handlers may trace what they write too.
    void note(TraceDirection direction, const void* bytes, size_t count) const {
        if (fd_ >= 0 && count > 0) record(direction, static_cast<const uint8_t*>(bytes), count);
    }

private:
    void record(TraceDirection direction, const uint8_t* bytes, size_t count) const;

    int fd_ = -1;
    int64_t start_us_ = 0;
};

// The trace's spelling of one byte.
namespace terminal_trace {

// Characters of a line's data at most, for 80-column reading.
inline constexpr size_t lineData = 64;
// Writes the byte as the trace spells it to out; returns how many
// characters that took (1 to 4).
size_t escapeByte(uint8_t byte, char* out);

} // namespace terminal_trace
