#include "launcher/launch_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.bytes()), text.length());
}

TEST(LaunchSettings, StartUpValues) {
    LaunchSettings settings;
    EXPECT_EQ(str(settings.params()), "-devparm");
    EXPECT_TRUE(settings.warpLevel().empty());
    EXPECT_FALSE(settings.quitChosen());
    settings.setWarpLevel("01");
    EXPECT_EQ(str(settings.gameCommandLine()), "DOOM2 -devparm -WARP 01");
    EXPECT_EQ(settings.gameCommandLine().length(), 23);
}

TEST(LaunchSettings, ClearDropsAdditionsAndSetsLevelOne) {
    LaunchSettings settings;
    settings.addParameter(" -fast");
    settings.setWarpLevel("15");
    settings.clearSettings();
    EXPECT_EQ(str(settings.gameCommandLine()), "DOOM2  -devparm -WARP 01");
    EXPECT_FALSE(settings.quitChosen());
    settings.setQuitChosen();
    settings.clearSettings();
    EXPECT_TRUE(settings.quitChosen());
}

TEST(LaunchSettings, AdditionsKeepTheirOrderAndRepeats) {
    LaunchSettings settings;
    for (const char* added : {" -FILE MYWAD.WAD", " -fast", " -fast", " -SKILL 1", " -SKILL 5"})
        settings.addParameter(added);
    settings.setWarpLevel("15");
    EXPECT_EQ(str(settings.gameCommandLine()),
              "DOOM2 -devparm -FILE MYWAD.WAD -fast -fast -SKILL 1 -SKILL 5 -WARP 15");
}

TEST(LaunchSettings, ParameterFileReplacesEverything) {
    LaunchSettings settings;
    settings.addParameter(" -nomonsters");
    settings.useParameterFile("game.rsp");
    settings.setWarpLevel("07");
    EXPECT_EQ(str(settings.gameCommandLine()), "DOOM2 @game.rsp -WARP 07");
    settings.useParameterFile("");
    EXPECT_EQ(str(settings.params()), "@");
}

} // namespace
