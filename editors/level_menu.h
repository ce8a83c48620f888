// The level menu: the 32 levels of DOOM II and a prompt for the number
// of the one to warp to.
#pragma once
#include "console/console.h"
#include "settings/launch_settings.h"

// Returns once an accepted number is stored in the warp level.
void chooseWarpLevel(Console& console, LaunchSettings& settings);

// True for 1 to 32 in decimal digits only, with any number of leading zeros.
bool isAcceptedLevel(const Text& entry);
