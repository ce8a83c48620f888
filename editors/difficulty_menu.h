// The difficulty menu: the five skill levels of DOOM II, one key each.
#pragma once
#include "console/console.h"
#include "settings/launch_settings.h"

// Reads keys until one of 1 to 5 comes and adds its " -SKILL n".
void chooseDifficulty(Console& console, LaunchSettings& settings);
