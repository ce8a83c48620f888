#include "platform/posix/system/system_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "platform/posix/terminal/terminal_posix.h"
#include "platform/posix/write_fully_posix.h"

extern char** environ;

namespace {

constexpr int64_t ticksPerTenSeconds = 182;
constexpr int64_t tenSeconds_ms = 10000;

} // namespace

PosixClock::PosixClock() : start_ms_(monotonicMs()) {}

int64_t PosixClock::elapsed_ms() const { return monotonicMs() - start_ms_; }

uint64_t PosixClock::tickAt(int64_t elapsed_ms) {
    return static_cast<uint64_t>(elapsed_ms * ticksPerTenSeconds / tenSeconds_ms);
}

int64_t PosixClock::tickStart_ms(uint64_t tick) {
    return (static_cast<int64_t>(tick) * tenSeconds_ms + ticksPerTenSeconds - 1) / ticksPerTenSeconds;
}

uint32_t PosixClock::ticks() const { return static_cast<uint32_t>(tickAt(elapsed_ms())); }

// The tick is taken as the one nearest ahead of or behind the current
// one in 32-bit arithmetic, so a count that has wrapped still works.
int32_t PosixClock::msUntilTick(uint32_t tick) const {
    const int64_t now_ms = elapsed_ms();
    const uint64_t current = tickAt(now_ms);
    const auto ahead = static_cast<int32_t>(tick - static_cast<uint32_t>(current));
    if (ahead <= 0) return 0;
    const int64_t wait_ms = tickStart_ms(current + static_cast<uint64_t>(ahead)) - now_ms;
    return wait_ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wait_ms);
}

bool PosixEnvironment::find(const char* name, Text& value) const {
    const size_t length = std::strlen(name);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, name, length) != 0 || (*entry)[length] != '=') continue;
        const char* text = *entry + length + 1;
        value = Text(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        return true;
    }
    return false;
}

PosixProcess::PosixProcess(PosixTerminal& terminal)
    : terminal_(terminal), inputRedirected_(isatty(0) == 0), outputRedirected_(isatty(1) == 0) {}

void PosixProcess::writeStandardOutput(const uint8_t* bytes, uint16_t count) { writeFully(1, bytes, count); }

void PosixProcess::restoreConsole(Position cursor) { terminal_.giveBack(cursor); }

// Nothing is buffered in Portalix itself; exit flushes what the C
// library may hold.
void PosixProcess::exitProcess(uint8_t code) { std::exit(code); }

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is this one: those below it are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
    signal(SIGXFSZ, SIG_IGN);
}

int reportStartupFailure(const char* text) {
    const uint8_t crLf[] = {13, 10};
    writeFully(1, crLf, sizeof crLf);
    writeFully(1, text, std::strlen(text));
    writeFully(1, crLf, sizeof crLf);
    return static_cast<int>(ExitCode::failed);
}
