/*
 * Collects the game's parameters in one text. pwadGroupEnd_ is an offset into it: appending leaves
 * the offset valid, but replacing the text must zero it.
 */
#include "settings/launch_settings.h"

// The start-up value has no leading blank; every later addition has one.
LaunchSettings::LaunchSettings() : params_("-devparm") {}

void LaunchSettings::clearSettings() {
    params_ = " -devparm";
    warpLevel_ = "01";
    pwadGroupEnd_ = 0;
}

void LaunchSettings::addParameter(const Text& text) { params_ = joinText(params_, text); }

void LaunchSettings::addPwad(const Text& name) {
    if (pwadGroupEnd_ == 0) {
        addParameter(joinText(" -FILE ", name, ".WAD"));
        pwadGroupEnd_ = params_.length();
        return;
    }
    // With " -devparm -FILE A.WAD" (21 characters) and " -fast" added since, B goes in at 21 and
    // the group's end moves to 27, still before " -fast".
    const Text before(params_.bytes(), pwadGroupEnd_);
    const Text after(params_.bytes() + pwadGroupEnd_, params_.length() - pwadGroupEnd_);
    const Text added = joinText(" ", name, ".WAD");
    params_ = joinText(before, added, after);
    pwadGroupEnd_ = static_cast<uint16_t>(before.length() + added.length());
}

void LaunchSettings::useParameterFile(const Text& fileName) {
    params_ = joinText("@", fileName);
    pwadGroupEnd_ = 0;
}

Text LaunchSettings::gameCommandLine() const {
    return joinText(joinText("DOOM2 ", params_), joinText(" -WARP ", warpLevel_));
}
