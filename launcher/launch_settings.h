// The settings of one run: the game parameters collected so far, the warp
// level and whether Exit was chosen, and the game command line made of them.
#pragma once
#include "console/text.h"

class LaunchSettings {
public:
    LaunchSettings();

    const Text& params() const { return params_; }
    const Text& warpLevel() const { return warpLevel_; }
    bool quitChosen() const { return quitChosen_; }

    void clearSettings();
    void addParameter(const Text& text);
    void useParameterFile(const Text& fileName);
    void setWarpLevel(const Text& level) { warpLevel_ = level; }
    void setQuitChosen() { quitChosen_ = true; }

    // "DOOM2 ", the parameters, " -WARP " and the level, joined as they are.
    Text gameCommandLine() const;

private:
    Text params_;
    Text warpLevel_;
    bool quitChosen_ = false;
};
