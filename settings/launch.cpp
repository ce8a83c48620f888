/*
 * Completes the settings in place, so the default level outlasts the run.
 */
#include "settings/launch.h"

void launchGame(Console& console, LaunchSettings& settings) {
    if (settings.warpLevel().empty()) settings.setWarpLevel("01");
    console.runCommand(settings.gameCommandLine());
}
