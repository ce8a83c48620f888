// Parameter files: writing the collected parameters into a file as one
// line, and launching the game with a file in their place.
#pragma once
#include "console/console.h"
#include "settings/launch_settings.h"

// Asks for a file name and launches the game with "@" and the name.
void loadParameterFile(Console& console, LaunchSettings& settings);
// Asks for a file name and appends the parameters to that file.
void createParameterFile(Console& console, const LaunchSettings& settings);
