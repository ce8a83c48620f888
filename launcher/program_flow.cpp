// The life of one run: start-up values, the welcome screen, the main menu
// with its six choices, the launch and the closing screen.
#include "launcher/program_flow.h"

#include "console/menu_line.h"
#include "editors/level_menu.h"
#include "editors/options_menu.h"
#include "editors/pwad_selection.h"
#include "settings/launch.h"

namespace {

// Code page 437 shows this control code as a filled smiling face.
constexpr uint8_t smilingFace = 2;

void drawWelcomeScreen(Console& console) {
    console.setColors(14);
    console.moveCursor(1, 26);
    console.printLine(charText(smilingFace));
    console.setColors(9);
    console.moveCursor(1, 28);
    console.printLine("Welcome to Portalix!");
    console.setColors(14);
    console.moveCursor(1, 50);
    console.printLine(charText(smilingFace));
    console.setColors(13);
    console.printLine("");
    console.printLine("Portalix gathers what a game of DOOM II should start with: the level to warp to,");
    console.printLine("add-on PWAD files, game options and a skill level, all from a few simple menus.");
    console.printLine("");
    console.printLine("When everything is set, choose Run: the game starts through the command");
    console.printLine("interpreter with the parameters collected so far. Option 5 can also write them");
    console.printLine("into a parameter file for later, or start the game with a file written before.");
    console.printLine("Nothing is kept between runs: every start of Portalix begins afresh.");
    console.printLine("");
    console.printLine("");
    console.printLine("Press a key to get on with it.");
    console.setColors(12);
    console.printLine("");
    console.printLine("");
    console.printLine("");
    // Where the engine lies differs from host to host; the PWAD prompt and
    // its listing work in the current folder on all of them.
    console.printLine("P.S. Keep your PWAD files in this directory, and have fun!");
}

void clearAllSettings(Console& console, LaunchSettings& settings) {
    settings.clearSettings();
    console.printLine("Cleared! Press a key...");
    // The key that ends this wait stays queued and becomes the main menu's next choice: pressing 2
    // here opens the level menu directly.
    console.waitKey(0);
}

// What the main menu does after a key: stay reads another key with the screen untouched, redraw
// draws the menu again, finish ends the menu for good.
enum class MenuOutcome : uint8_t { stay, redraw, finish };

MenuOutcome runGame(Console& console, LaunchSettings& settings) {
    launchGame(console, settings);
    return MenuOutcome::finish;
}

MenuOutcome warpToLevel(Console& console, LaunchSettings& settings) {
    chooseWarpLevel(console, settings);
    return MenuOutcome::redraw;
}

MenuOutcome clearAll(Console& console, LaunchSettings& settings) {
    clearAllSettings(console, settings);
    return MenuOutcome::redraw;
}

MenuOutcome addPwad(Console& console, LaunchSettings& settings) {
    choosePwad(console, settings);
    return MenuOutcome::redraw;
}

MenuOutcome otherOptions(Console& console, LaunchSettings& settings) {
    // The options menu can start the game by itself. That must finish the main menu just as
    // runGame does, or the menu would come up again after the game.
    const bool launched = showOptionsMenu(console, settings) == OptionsResult::gameLaunched;
    return launched ? MenuOutcome::finish : MenuOutcome::redraw;
}

MenuOutcome exitPortalix(Console&, LaunchSettings& settings) {
    // drawClosingScreen reads this flag to tell Exit from a launch, so it is set before the menu
    // finishes.
    settings.setQuitChosen();
    return MenuOutcome::finish;
}

struct MainMenuEntry {
    const char* key;
    const char* label;
    MenuOutcome (*action)(Console& console, LaunchSettings& settings);
};

// The screen shows the first half in the left column, the rest beside it.
constexpr MainMenuEntry mainMenuEntries[] = {
    {"1", "Run DOOM II now.", runGame},     {"2", "Warp to a level.", warpToLevel},
    {"3", "Clear all settings.", clearAll}, {"4", "Choose an external PWAD file.", addPwad},
    {"5", "Other options.", otherOptions},  {"6", "Exit Portalix.", exitPortalix},
};
// Six entries make three rows, and row r pairs entry r with entry r + 3: 1 beside 4, 2 beside 5, 3
// beside 6. The number of entries must stay even; a seventh would still give three rows and answer
// to its key without being drawn.
constexpr int mainMenuRows = sizeof mainMenuEntries / sizeof mainMenuEntries[0] / 2;
constexpr uint8_t keyColumns = 3;
// Must hold the key columns and the longest left label: 3 and the 19 characters of "Clear all
// settings." make 22.
constexpr uint8_t leftColumnWidth = 24;

void drawMainMenu(Console& console) {
    console.clearScreen();
    console.printLine("");
    for (int row = 0; row < mainMenuRows; ++row) {
        const MainMenuEntry& left = mainMenuEntries[row];
        const MainMenuEntry& right = mainMenuEntries[row + mainMenuRows];
        MenuLine line;
        line.addEntry(left.key, left.label, keyColumns);
        // Padding comes between the two entries, so that the right column starts at the same place
        // whatever the length of the left label.
        line.padTo(leftColumnWidth);
        line.addEntry(right.key, right.label, keyColumns);
        console.printLine(line.text());
    }
    console.printLine("");
    // The range is fixed text and has to be changed along with the table.
    console.printLine("Please choose a number. (1 - 6)");
}

// Unknown keys change nothing on the screen.
MenuOutcome handleMainMenuKey(Console& console, LaunchSettings& settings, const Text& key) {
    // Keys are read singly, without Enter, so an entry's key must be a single character; "10"
    // could not be chosen here.
    for (const MainMenuEntry& entry : mainMenuEntries) {
        if (key == entry.key) return entry.action(console, settings);
    }
    return MenuOutcome::stay;
}

void runMainMenu(Console& console, LaunchSettings& settings) {
    for (;;) {
        drawMainMenu(console);
        MenuOutcome outcome = MenuOutcome::stay;
        // Starting from stay makes the loop read at least one key. Unknown keys keep it going
        // without a redraw; both other outcomes end it.
        while (outcome == MenuOutcome::stay) {
            outcome = handleMainMenuKey(console, settings, console.readKey());
        }
        if (outcome == MenuOutcome::finish) return;
    }
}

// After a launch the lines go on below what the game left on the screen.
void drawClosingScreen(Console& console, const LaunchSettings& settings) {
    // Replaces the menu colours before anything of the closing screen is written.
    console.setColors(7, 0);
    if (settings.quitChosen()) console.clearScreen();
    // 92 characters: the last 12, all blanks, start the second row.
    console.printLine("Thank you for using Portalix v1.0, the DOOM II launcher by the Portalix team.               ");
    console.printLine("We hope you had a good game. Portalix keeps nothing of this run: the next");
    console.printLine("one starts again with -devparm alone, and no level or PWAD chosen.");
    // Option 11 replaces the collected parameters with "@" and the file name, but the level is
    // still joined on: file MY and level 7 give "DOOM2 @MY -WARP 07".
    console.printLine("Parameter files you wrote stay on the disk; load them with option 11 of the");
    console.printLine("options menu, and the level of that run is added behind them.");
    console.printLine("Bug reports and ideas are welcome: tell us what you would like to see next.");
    console.printLine("See you in hell, marine.");
}

} // namespace

void runPortalix(Console& console) {
    console.clearScreen();
    // Being local to this call, the settings start afresh in each run, which the closing text
    // promises.
    LaunchSettings settings;
    drawWelcomeScreen(console);
    // A key in the first second ends only the timed wait; the welcome
    // screen stays until a key goes down during the second one.
    console.waitKey(1);
    // This key is not taken from the queue either, so it also serves as a choice in the main menu.
    console.waitKey(0);
    console.setColors(14, 4);
    runMainMenu(console, settings);
    drawClosingScreen(console, settings);
    // This function is declared [[noreturn]], so the program has to end here; nothing may be
    // placed after it.
    console.endProgram();
}
