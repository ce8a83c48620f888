/*
 * Draws a numbered menu, reads a typed line and looks it up in a table that pairs each key with an
 * action. The outcome an action returns steers the loop in showOptionsMenu: draw again, ask about
 * more parameters, or leave. All choices go into the caller's LaunchSettings, so several passes
 * through the loop add up there, and the caller learns only whether the game was launched.
 */
#include "editors/options_menu.h"

#include "console/menu_line.h"
#include "editors/difficulty_menu.h"
#include "editors/parameter_files.h"

namespace {

// Wider than OptionsResult because redraw and askForMore are dealt with inside showOptionsMenu;
// only the last two reach the caller.
enum class EntryOutcome : uint8_t { redraw, askForMore, backToMainMenu, gameLaunched };

// The text must bring its own leading blank, as addParameter joins it on directly: "-devparm" and
// " -fast" make "-devparm -fast". Choosing an entry twice adds its text twice.
EntryOutcome addOption(Console&, LaunchSettings& settings, const char* parameter) {
    settings.addParameter(parameter);
    return EntryOutcome::askForMore;
}

EntryOutcome readParameterFile(Console& console, LaunchSettings& settings, const char*) {
    loadParameterFile(console, settings);
    return EntryOutcome::gameLaunched;
}

// Leaves for the main menu at once because the key that ended createParameterFile's wait is still
// queued; askForMore would let the Y/N question take it.
EntryOutcome writeParameterFile(Console& console, LaunchSettings& settings, const char*) {
    createParameterFile(console, settings);
    return EntryOutcome::backToMainMenu;
}

EntryOutcome selectDifficulty(Console& console, LaunchSettings& settings, const char*) {
    chooseDifficulty(console, settings);
    return EntryOutcome::askForMore;
}

EntryOutcome goBack(Console&, LaunchSettings&, const char*) { return EntryOutcome::backToMainMenu; }

struct OptionEntry {
    const char* key;
    const char* label;
    EntryOutcome (*action)(Console& console, LaunchSettings& settings, const char* parameter);
    const char* parameter; // what addOption adds; nullptr for the other actions
};

// Entries 1 to 10 each add one text; 9 adds the same as 1.
constexpr OptionEntry optionEntries[] = {
    {"1", "Play nightmare game level without monster respawn.", addOption, " -fast"},
    {"2", "Disable joystick.", addOption, " -nojoy"},
    {"3", "Play Doom II without monsters.", addOption, " -nomonsters"},
    {"4", "Disable mouse.", addOption, " -nomouse"},
    {"5", "Play Doom II without background music.", addOption, " -nomusic"},
    {"6", "Play Doom II without sound effects.", addOption, " -nosfx"},
    {"7", "Play Doom II with no sound at all.", addOption, " -nosound"},
    {"8", "Make enemies respawn.", addOption, " -respawn"},
    {"9", "Make monsters fire more often.", addOption, " -fast"},
    {"10", "Make your marine able to run faster.", addOption, " -turbo 255"},
    {"11", "Read an alternate command line parameter file.", readParameterFile, nullptr},
    {"12", "Create a command line parameter file with the settings that you've selected.", writeParameterFile,
     nullptr},
    {"13", "Select the difficulty level.", selectDifficulty, nullptr},
    {"14", "Go back to previous menu.", goBack, nullptr},
};
constexpr uint8_t keyColumns = 4;

void drawOptionsMenu(Console& console) {
    console.clearScreen();
    console.printLine("Please choose an option.");
    console.printLine("");
    for (const OptionEntry& option : optionEntries) {
        MenuLine line;
        line.addEntry(option.key, option.label, keyColumns);
        console.printLine(line.text());
    }
    console.printLine("");
}

// Any other entry redraws the menu.
EntryOutcome handleEntry(Console& console, LaunchSettings& settings, const Text& entry) {
    // The whole entry must equal the key, so "1" does not pick entry 10, and "01" finds nothing
    // and redraws.
    for (const OptionEntry& option : optionEntries) {
        if (entry == option.key) return option.action(console, settings, option.parameter);
    }
    return EntryOutcome::redraw;
}

// "Would you like to add more parameters? (Y/N)": true for Y, false for N.
bool askMoreParameters(Console& console) {
    console.clearScreen();
    console.printLine("Would you like to add more parameters? (Y/N)");
    for (;;) {
        // Capitals let y and n answer too. Any other key is dropped and the next one read, with
        // the question left on the screen.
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
            // N goes straight back to the main menu with the settings kept; Y leaves the switch,
            // and the loop draws the options again.
            if (!askMoreParameters(console)) return OptionsResult::backToMainMenu;
            break;
        case EntryOutcome::backToMainMenu: return OptionsResult::backToMainMenu;
        case EntryOutcome::gameLaunched: return OptionsResult::gameLaunched;
        }
    }
}
