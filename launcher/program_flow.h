// One run of Portalix: the welcome screen, the main menu, the launch and
// the closing screen. The platform's start-up builds the console and
// hands it over here; the run never comes back.
#pragma once
#include "console/console.h"

[[noreturn]] void runPortalix(Console& console);
