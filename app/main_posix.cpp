// Start-up on a POSIX host: the user's terminal is opened and checked
// before anything on it changes, then taken over, and the run begins.
// Every way out gives the terminal back: the core's own ends through
// restoreConsole, signals through their handlers.
#include "console/console.h"
#include "launcher/program_flow.h"
#include "platform/posix/command_runner_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/system_posix.h"
#include "platform/posix/terminal_posix.h"

namespace {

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
    PosixFileSystem files;
    Console console(Platform{terminal, terminal, clock, environment, commands, files, process});
    installFailureHandler(&console);
    runPortalix(console);
}
