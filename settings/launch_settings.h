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
    // A PWAD name: the first since start-up or the last Clear adds
    // " -FILE " NAME ".WAD" at the end; later ones join that group, right
    // after the last name added, since the engines read only one group.
    void addPwad(const Text& name);
    void useParameterFile(const Text& fileName);
    void setWarpLevel(const Text& level) { warpLevel_ = level; }
    void setQuitChosen() { quitChosen_ = true; }

    // "DOOM2 ", the parameters, " -WARP " and the level, joined as they are.
    Text gameCommandLine() const;

private:
    Text params_;
    Text warpLevel_;
    bool quitChosen_ = false;
    // Where the last PWAD name added ends in params_; 0 while there is none.
    uint16_t pwadGroupEnd_ = 0;
};
