/*
 * Connects the console's clock, environment and process services to POSIX calls. The clock counts
 * from its own construction, and output goes to descriptor 1 through writeFully, without a stdio
 * buffer. prepareProcess has to run before other descriptors are opened, since it fills the free
 * numbers from 0 to 2.
 */
#include "platform/posix/system/system_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "platform/common/pc_ticks.h"
#include "platform/posix/monotonic_clock_posix.h"
#include "platform/posix/write_fully_posix.h"

extern char** environ;

PosixClock::PosixClock() : start_ms_(monotonicMs()) {}

int64_t PosixClock::elapsed_ms() const { return monotonicMs() - start_ms_; }

uint32_t PosixClock::ticks() const { return static_cast<uint32_t>(pc_ticks::tickAt(elapsed_ms())); }

int32_t PosixClock::msUntilTick(uint32_t tick) const { return pc_ticks::msUntilTick(tick, elapsed_ms()); }

bool PosixEnvironment::find(const char* name, Text& value) const {
    const size_t length = std::strlen(name);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // Equal first characters are not enough: PATH also begins PATHS=x, where the next
        // character is S and not '='. An entry NAME= is found, with a value of length 0.
        if (std::strncmp(*entry, name, length) != 0 || (*entry)[length] != '=') continue;
        const char* text = *entry + length + 1;
        value = Text(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        return true;
    }
    return false;
}

PosixProcess::PosixProcess(std::function<void(Position)> giveBackConsole)
    : giveBackConsole_(std::move(giveBackConsole)), inputRedirected_(isatty(0) == 0),
      outputRedirected_(isatty(1) == 0) {}

void PosixProcess::writeStandardOutput(const uint8_t* bytes, uint16_t count) { writeFully(1, bytes, count); }

void PosixProcess::restoreConsole(Position cursor) { giveBackConsole_(cursor); }

// Nothing is buffered in Portalix itself; exit flushes what the C
// library may hold.
void PosixProcess::exitProcess(uint8_t code) { std::exit(code); }

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only EBADF means the number is free. Going upwards matters: with 0 and 2 closed, 0 is
        // filled first, so the open meant for 2 cannot land on 0.
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is this one: those below it are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
    // With the signal ignored, write fails with EFBIG instead; an ignored signal stays ignored
    // across exec.
    signal(SIGXFSZ, SIG_IGN);
}

int reportStartupFailure(const char* text) {
    const uint8_t crLf[] = {13, 10};
    writeFully(1, crLf, sizeof crLf);
    writeFully(1, text, std::strlen(text));
    writeFully(1, crLf, sizeof crLf);
    return static_cast<int>(ExitCode::failed);
}
