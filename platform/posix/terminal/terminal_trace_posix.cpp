/*
 * Turns blocks of terminal bytes into stamped, escaped text lines and appends them to a file. The
 * constructor opens the file, takes the start time and writes a heading; record measures from that
 * start and builds its lines in a buffer on the stack. A negative descriptor marks the trace as
 * off, and note tests it before it calls record.
 */
#include "platform/posix/terminal/terminal_trace_posix.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/posix/monotonic_clock_posix.h"
#include "platform/posix/write_fully_posix.h"

namespace {

// The milliseconds, three decimals, right-aligned in ten characters at
// least; returns the characters written.
size_t formatMs(int64_t us, char* out) {
    char digits[24];
    size_t n = 0;
    int64_t value = us < 0 ? 0 : us;
    // Digits come out lowest first, at least one of them before the point: 0 gives "0.000" and
    // 1234567 gives "1234.567". They are turned round below.
    for (int place = 0; place < 3 || value > 0 || place == 3; ++place) {
        if (place == 3) digits[n++] = '.';
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    size_t length = 0;
    for (size_t pad = n; pad < 10; ++pad) out[length++] = ' ';
    while (n > 0) out[length++] = digits[--n];
    return length;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads the same as an empty one.
    return std::string(name) + "=" + (value != nullptr ? value : "");
}

std::string header() {
    char started[32] = "";
    const time_t now = time(nullptr);
    tm utc{};
    if (gmtime_r(&now, &utc) != nullptr) strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return "# Portalix terminal trace, started " + std::string(started) + "\n# " + variable("TERM") + " " +
           variable("LC_ALL") + " " + variable("LC_CTYPE") + " " + variable("LANG") +
           "\n# ms since the start; < from the terminal, > to it, <+ >+ more of the same\n";
}

} // namespace

namespace terminal_trace {

size_t escapeByte(uint8_t byte, char* out) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const char named = byte == 0x1B ? 'e' : byte == '\r' ? 'r' : byte == '\n' ? 'n' : byte == '\t' ? 't' : 0;
    // The backslash is doubled so that it cannot be taken for the start of an escape.
    if (named != 0 || byte == '\\') {
        out[0] = '\\';
        out[1] = named != 0 ? named : '\\';
        return 2;
    }
    if (byte >= 0x20 && byte < 0x7F) {
        out[0] = static_cast<char>(byte);
        return 1;
    }
    out[0] = '\\';
    out[1] = 'x';
    out[2] = hex[byte >> 4];
    out[3] = hex[byte & 0x0F];
    return 4;
}

} // namespace terminal_trace

TerminalTrace::TerminalTrace(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    // Appending keeps earlier traces; the mode is the owner's alone, since typed keys land here. A
    // command started later does not inherit the descriptor.
    fd_ = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ < 0) return;
    start_us_ = monotonicUs();
    const std::string first = header();
    writeFully(fd_, first.data(), first.size());
}

TerminalTrace::~TerminalTrace() {
    if (fd_ >= 0) close(fd_);
}

// Each line goes out in one write of its own, so that a line a signal
// handler traces comes between two lines, never inside one.
void TerminalTrace::record(TraceDirection direction, const uint8_t* bytes, size_t count) const {
    char line[128];
    const char mark = direction == TraceDirection::fromTerminal ? '<' : '>';
    const size_t timeLength = formatMs(monotonicUs() - start_us_, line);
    size_t i = 0;
    for (bool first = true; i < count; first = false) {
        size_t length = timeLength;
        if (!first) {
            // Blanks replace the time, so the data stays aligned under the first line's.
            for (length = 0; length < timeLength; ++length) line[length] = ' ';
        }
        line[length++] = ' ';
        line[length++] = mark;
        line[length++] = first ? ' ' : '+';
        line[length++] = ' ';
        const size_t dataStart = length;
        // The limit is tested before each byte, so an escape is never split: one begun at 63 ends
        // at 67, which the buffer has room for.
        while (i < count && length - dataStart < terminal_trace::lineData) {
            length += terminal_trace::escapeByte(bytes[i++], line + length);
        }
        line[length++] = '\n';
        writeFully(fd_, line, length);
    }
}
