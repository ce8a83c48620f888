// The launch: the settings' game command line handed to the command
// interpreter. The main menu's Run and a loaded parameter file both end here.
#pragma once
#include "console/console.h"
#include "settings/launch_settings.h"

// Runs the game command line through the command interpreter and returns
// when the interpreter has ended; an empty level becomes "01" first.
void launchGame(Console& console, LaunchSettings& settings);
