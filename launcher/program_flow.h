// One run of Portalix: the welcome screen, the main menu, the launch and
// the closing screen. The platform's start-up builds the console and
// hands it over here; the run never comes back.
#pragma once
#include "console/console.h"
#include "launcher/launch_settings.h"

[[noreturn]] void runPortalix(Console& console);

// Runs the game command line through the command interpreter and returns
// when the interpreter has ended; an empty level becomes "01" first.
void launchGame(Console& console, LaunchSettings& settings);
