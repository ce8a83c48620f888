#include "editors/options_menu.h"

#include "editors/difficulty_menu.h"
#include "editors/parameter_files.h"

namespace {

void drawOptionsMenu(Console& console) {
    console.clearScreen();
    console.printLine("Please choose an option.");
    console.printLine("");
    console.printLine("1)  Play nightmare game level without monster respawn.");
    console.printLine("2)  Disable joystick.");
    console.printLine("3)  Play Doom II without monsters.");
    console.printLine("4)  Disable mouse.");
    console.printLine("5)  Play Doom II without background music.");
    console.printLine("6)  Play Doom II without sound effects.");
    console.printLine("7)  Play Doom II with no sound at all.");
    console.printLine("8)  Make enemies respawn.");
    console.printLine("9)  Make monsters fire more often.");
    console.printLine("10) Make your marine able to run faster.");
    console.printLine("11) Read an alternate command line parameter file.");
    console.printLine("12) Create a command line parameter file with the settings that you've selected.");
    console.printLine("13) Select the difficulty level.");
    console.printLine("14) Go back to previous menu.");
    console.printLine("");
}

struct OptionEntry {
    const char* entry;
    const char* parameter;
};

// Entries 1 to 10 each add one text; 9 adds the same as 1.
constexpr OptionEntry optionEntries[] = {
    {"1", " -fast"},     {"2", " -nojoy"},   {"3", " -nomonsters"}, {"4", " -nomouse"},
    {"5", " -nomusic"},  {"6", " -nosfx"},   {"7", " -nosound"},    {"8", " -respawn"},
    {"9", " -fast"},     {"10", " -turbo 255"},
};

enum class EntryOutcome : uint8_t { redraw, askForMore, backToMainMenu, gameLaunched };

EntryOutcome handleEntry(Console& console, LaunchSettings& settings, const Text& entry) {
    for (const OptionEntry& option : optionEntries) {
        if (entry == option.entry) {
            settings.addParameter(option.parameter);
            return EntryOutcome::askForMore;
        }
    }
    if (entry == "11") {
        loadParameterFile(console, settings);
        return EntryOutcome::gameLaunched;
    }
    if (entry == "12") {
        createParameterFile(console, settings);
        return EntryOutcome::backToMainMenu;
    }
    if (entry == "13") {
        chooseDifficulty(console, settings);
        return EntryOutcome::askForMore;
    }
    if (entry == "14") return EntryOutcome::backToMainMenu;
    return EntryOutcome::redraw;
}

// "Would you like to add more parameters? (Y/N)": true for Y, false for N.
bool askMoreParameters(Console& console) {
    console.clearScreen();
    console.printLine("Would you like to add more parameters? (Y/N)");
    for (;;) {
        const Text answer = toUpper(console.readKey());
        if (answer == "Y") return true;
        if (answer == "N") return false;
    }
}

} // namespace

OptionsResult showOptionsMenu(Console& console, LaunchSettings& settings) {
    for (;;) {
        drawOptionsMenu(console);
        switch (handleEntry(console, settings, console.readLine(""))) {
        case EntryOutcome::redraw: break;
        case EntryOutcome::askForMore:
            if (!askMoreParameters(console)) return OptionsResult::backToMainMenu;
            break;
        case EntryOutcome::backToMainMenu: return OptionsResult::backToMainMenu;
        case EntryOutcome::gameLaunched: return OptionsResult::gameLaunched;
        }
    }
}
