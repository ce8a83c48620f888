// Start-up on a POSIX host: the user's terminal is opened and checked
// before anything on it changes (its character set the locale's), then
// taken over, and the run begins.
// Every way out gives the terminal back: the core's own ends through
// restoreConsole, signals through their handlers.
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "launcher/program_flow.h"
#include "platform/posix/command/command_runner_posix.h"
#include "platform/posix/files/file_system_posix.h"
#include "platform/posix/system/program_arguments_posix.h"
#include "platform/posix/system/system_posix.h"
#include "platform/posix/terminal/terminal_posix.h"

namespace {

// A command reads the user's keys straight from the terminal and knows
// only their plain encoding, so the enhanced key reporting is off while
// it runs.
class PlainKeysWhileRunning final : public CommandRunner {
public:
    PlainKeysWhileRunning(CommandRunner& runner, PosixTerminal& terminal) : runner_(runner), terminal_(terminal) {}

    Text defaultInterpreter() const override { return runner_.defaultInterpreter(); }
    CommandStart run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                     CommandKeys& keys) override {
        terminal_.suspendKeyReporting();
        const CommandStart start = runner_.run(interpreter, tail, screen, cursor, keys);
        terminal_.resumeKeyReporting();
        return start;
    }

private:
    CommandRunner& runner_;
    PosixTerminal& terminal_;
};

int failedStartup(TerminalOpening opening) {
    if (opening == TerminalOpening::tooSmall) {
        return reportStartupFailure("Portalix needs a terminal of at least 80 columns and 25 rows");
    }
    if (opening == TerminalOpening::cannotPlaceCursor) {
        const char* type = std::getenv("TERM");
        const std::string text = std::string("Portalix needs a terminal that can place its cursor, which TERM=") +
                                 (type != nullptr ? type : "") + " cannot";
        return reportStartupFailure(text.c_str());
    }
    return reportStartupFailure("Portalix needs a terminal");
}

} // namespace

int main(int argc, char** argv) {
    prepareProcess();
    const ArgumentsAnswer arguments = answerArguments(argc, argv, PORTALIX_VERSION);
    if (!arguments.runLauncher) return arguments.exitCode;
    // The game starter is a command of its own: the choices reach it as
    // the variables it reads.
    if (arguments.engine != nullptr) setenv("PORTALIX_ENGINE", arguments.engine, 1);
    if (arguments.iwad != nullptr) setenv("PORTALIX_IWAD", arguments.iwad, 1);

    // For a report from a terminal that misbehaves: every byte to and from it.
    const TerminalTrace trace(std::getenv("PORTALIX_TRACE"));
    PosixTerminal terminal(trace.on() ? &trace : nullptr);
    const TerminalOpening opening = terminal.open();
    if (opening != TerminalOpening::opened) return failedStartup(opening);
    if (!terminal.takeOver()) return failedStartup(TerminalOpening::noTerminal);

    PosixClock clock;
    PosixEnvironment environment;
    PosixProcess process([&terminal](Position cursor) { terminal.giveBack(cursor); });
    // Commands speak the character set the screens are drawn in.
    PosixCommandRunner runner(terminal, terminal.fd(), terminal.wakeFd(), &terminal, trace.on() ? &trace : nullptr,
                              terminal.characterSet().c_str());
    PlainKeysWhileRunning commands(runner, terminal);
    PosixFileSystem files;
    Console console(Platform{terminal, terminal, clock, environment, commands, files, process});
    installFailureHandler(&console);
    runPortalix(console);
}
