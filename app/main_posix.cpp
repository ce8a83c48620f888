// Start-up on a POSIX host: the user's terminal is opened and checked
// before anything on it changes, then taken over, and the run begins.
// Every way out gives the terminal back: the core's own ends through
// restoreConsole, signals through their handlers.
#include "console/console.h"
#include "console/file_system.h"
#include "launcher/program_flow.h"
#include "platform/posix/command_runner_posix.h"
#include "platform/posix/system_posix.h"
#include "platform/posix/terminal_posix.h"

namespace {

// Stands in until the host's file services are in; every operation is refused.
class NoFileSystem final : public FileSystem {
public:
    uint8_t currentDrive() const override { return 'C'; }
    bool driveExists(uint8_t drive) const override { return drive == 'C'; }
    uint16_t currentDirectoryDepth(uint8_t) const override { return 0; }
    FileStatus open(const FilePath&, FileHandle&) override { return FileStatus::deviceError; }
    FileStatus create(const FilePath&, FileHandle&) override { return FileStatus::deviceError; }
    FileStatus size(FileHandle, uint32_t&) override { return FileStatus::deviceError; }
    FileStatus seek(FileHandle, uint32_t) override { return FileStatus::deviceError; }
    FileStatus read(FileHandle, uint8_t*, uint16_t, uint16_t&) override { return FileStatus::deviceError; }
    FileStatus write(FileHandle, const uint8_t*, uint16_t, uint16_t&) override { return FileStatus::deviceError; }
    FileStatus setLength(FileHandle, uint32_t) override { return FileStatus::deviceError; }
    FileStatus close(FileHandle) override { return FileStatus::ok; }
    FileStatus remove(const FilePath&) override { return FileStatus::deviceError; }
};

int failedStartup(TerminalOpening opening) {
    if (opening == TerminalOpening::tooSmall) {
        return reportStartupFailure("Portalix needs a terminal of at least 80 columns and 25 rows");
    }
    return reportStartupFailure("Portalix needs a terminal");
}

} // namespace

int main() {
    PosixTerminal terminal;
    const TerminalOpening opening = terminal.open();
    if (opening != TerminalOpening::opened) return failedStartup(opening);
    if (!terminal.takeOver()) return failedStartup(TerminalOpening::noTerminal);

    PosixClock clock;
    PosixEnvironment environment;
    PosixProcess process(terminal);
    PosixCommandRunner commands(terminal, terminal.fd());
    NoFileSystem files;
    Console console(Platform{terminal, terminal, clock, environment, commands, files, process});
    installFailureHandler(&console);
    runPortalix(console);
}
