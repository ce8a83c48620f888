// Start-up under DOS. The version and the memory have been checked by the
// entry code (platform/dos/start_dos.S) before anything here runs; now the
// system is taken over, the screen read as it stands, and the run begins.
// Every way out gives the system back through restoreConsole.
#include "console/console.h"
#include "launcher/program_flow.h"
#include "platform/dos/command_runner_dos.h"
#include "platform/dos/display_dos.h"
#include "platform/dos/file_system_dos.h"
#include "platform/dos/keyboard_dos.h"
#include "platform/dos/system_dos.h"

namespace {

// The print position starts at the cursor, but never on the bottom row,
// which only a moveCursor may reach.
Position startPosition(const DosDisplay& display) {
    Position at = display.cursorPosition();
    if (at.row > Screen::viewportRows) at.row = Screen::viewportRows;
    return at;
}

} // namespace

int main() {
    DosDisplay display;
    DosTakeover takeover;
    takeover.takeOver();

    DosClock clock;
    DosKeyboard keyboard(clock);
    DosEnvironment environment;
    DosProcess process(display, takeover);
    DosCommandRunner runner(takeover, display, keyboard);
    DosFileSystem files;
    Console console(Platform{display, keyboard, clock, environment, runner, files, process});
    installFailureHandler(&console);
    display.loadScreen(console.screen());
    console.screen().setPosition(startPosition(display));
    runPortalix(console);
}
