// Start-up in the Windows console: the console is opened (whatever
// standard input and output are) and taken over, then the run begins.
// Every way out gives the console back: the core's own ends through
// restoreConsole, the console closing through its control event.
#include "console/console.h"
#include "launcher/program_flow.h"
#include "platform/windows/command_runner_windows.h"
#include "platform/windows/console_windows.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/keyboard_windows.h"
#include "platform/windows/system_windows.h"

int main() {
    WindowsConsole console;
    if (!console.open()) return reportStartupFailure("Portalix needs a console");
    if (!console.takeOver()) {
        console.giveBack(Position{});
        return reportStartupFailure("Portalix needs a console of at least 80 columns and 25 rows");
    }

    WindowsClock clock;
    WindowsKeyboard keyboard(console.input());
    ControlEvents events(keyboard, console);
    WindowsEnvironment environment;
    WindowsProcess process(console);
    WindowsCommandRunner runner(console, keyboard, events);
    WindowsFileSystem files;
    Console run(Platform{console, keyboard, clock, environment, runner, files, process});
    installFailureHandler(&run);
    runPortalix(run);
}
