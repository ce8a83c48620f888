// The PWAD prompt: the name of an add-on file for the game, or /D for a
// listing of the PWAD files in the current directory.
#pragma once
#include "console/console.h"
#include "settings/launch_settings.h"

// Adds " -FILE NAME.WAD", confirms it and waits for a key.
void choosePwad(Console& console, LaunchSettings& settings);
