// The options menu: fourteen entries that add game options, open the
// difficulty menu, read or write a parameter file, or go back.
#pragma once
#include "console/console.h"
#include "settings/launch_settings.h"

enum class OptionsResult : uint8_t { backToMainMenu, gameLaunched };

OptionsResult showOptionsMenu(Console& console, LaunchSettings& settings);
