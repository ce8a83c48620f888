/*
 * Drives LaunchSettings through sequences of edits and compares the parameter text and the
 * finished DOOM2 command line exactly, blanks included. Each test starts from a fresh object, so
 * the state it reads is what its own calls left behind, and the order of those calls matters. The
 * table test turns short step strings into calls through apply and reads the result from params;
 * the others call the object directly.
 */
#include "settings/launch_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(const Text& text) { return std::string(reinterpret_cast<const char*>(text.bytes()), text.length()); }

Text text(const std::string& bytes) { return Text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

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
    // Clearing leaves the parameters with a leading blank of their own, and the command line puts
    // another after DOOM2, hence two blanks. The level falls back from 15 to 01.
    EXPECT_EQ(str(settings.gameCommandLine()), "DOOM2  -devparm -WARP 01");
    EXPECT_FALSE(settings.quitChosen());
    settings.setQuitChosen();
    settings.clearSettings();
    // The quit choice outlives a clear, unlike the added parameters and the level.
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

// Steps: "pwad NAME" (a PWAD name as the editor passes it), "add TEXT"
// (" " + TEXT added at the end), "clear".
void apply(LaunchSettings& settings, const std::string& step) {
    const std::string word = step.substr(0, step.find(' '));
    // A step without a blank, such as "clear", is all word; taking substr beyond its end would
    // throw. "pwad " has 5 characters against 4, so it gives an empty name.
    const std::string rest = step.size() > word.size() ? step.substr(word.size() + 1) : "";
    if (word == "pwad") settings.addPwad(text(rest));
    else if (word == "add") settings.addParameter(text(" " + rest));
    else settings.clearSettings();
}

TEST(LaunchSettings, PwadNamesFormOneGroupInTheOrderChosen) {
    const struct {
        std::vector<std::string> steps;
        const char* params;
    } cases[] = {
        {{"pwad A"}, "-devparm -FILE A.WAD"},
        {{"pwad A", "add -nomonsters", "pwad B"}, "-devparm -FILE A.WAD B.WAD -nomonsters"},
        {{"pwad A", "pwad B", "add -fast", "pwad C", "add -SKILL 4"},
         "-devparm -FILE A.WAD B.WAD C.WAD -fast -SKILL 4"},
        {{"pwad A", "add -fast", "clear", "add -nomonsters", "pwad B", "pwad C"},
         " -devparm -nomonsters -FILE B.WAD C.WAD"},
        {{"pwad A", "clear", "clear", "pwad B"}, " -devparm -FILE B.WAD"},
        {{"pwad ", "add -fast", "pwad MY WAD", "pwad "}, "-devparm -FILE .WAD MY WAD.WAD .WAD -fast"},
        {{"pwad A.WAD", "pwad A.WAD"}, "-devparm -FILE A.WAD.WAD A.WAD.WAD"},
    };
    for (const auto& c : cases) {
        LaunchSettings settings;
        // With "pwad A", "add -nomonsters", "pwad B", the last step puts B.WAD behind A.WAD, not
        // at the end of the text.
        for (const std::string& step : c.steps) apply(settings, step);
        EXPECT_EQ(str(settings.params()), c.params) << c.steps.size() << " steps, first " << c.steps[0];
    }
}

TEST(LaunchSettings, ParameterFileReplacesEverything) {
    LaunchSettings settings;
    settings.addParameter(" -nomonsters");
    settings.useParameterFile("game.rsp");
    settings.setWarpLevel("07");
    EXPECT_EQ(str(settings.gameCommandLine()), "DOOM2 @game.rsp -WARP 07");
    settings.useParameterFile("");
    // An empty name still replaces the parameters, leaving the bare "@".
    EXPECT_EQ(str(settings.params()), "@");
}

} // namespace
