#include "launcher/launch_settings.h"

// The start-up value has no leading blank; every later addition has one.
LaunchSettings::LaunchSettings() : params_("-devparm") {}

void LaunchSettings::clearSettings() {
    params_ = " -devparm";
    warpLevel_ = "01";
}

void LaunchSettings::addParameter(const Text& text) { params_ = joinText(params_, text); }

void LaunchSettings::useParameterFile(const Text& fileName) { params_ = joinText("@", fileName); }

Text LaunchSettings::gameCommandLine() const {
    return joinText(joinText("DOOM2 ", params_), joinText(" -WARP ", warpLevel_));
}
