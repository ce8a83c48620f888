/*
 * Draws the skill menu once, then reads keys until one matches the same table the rows were drawn
 * from, and appends that entry's text to the settings.
 */
#include "editors/difficulty_menu.h"

#include "console/menu_line.h"

namespace {

struct DifficultyEntry {
    const char* key;
    const char* label;
    // Begins with a blank because addParameter joins texts as they are: "-devparm" becomes
    // "-devparm -SKILL 4".
    const char* skill; // what the key adds
};

constexpr DifficultyEntry difficultyEntries[] = {
    {"1", "I'm too young to die.", " -SKILL 1"},
    {"2", "Hey, not too rough.", " -SKILL 2"},
    {"3", "Hurt me plenty.", " -SKILL 3"},
    {"4", "Ultra-Violence.", " -SKILL 4"},
    {"5", "NIGHTMARE!", " -SKILL 5"},
};
// "1)" takes two characters, which leaves one blank before the label.
constexpr uint8_t keyColumns = 3;

void drawDifficultyMenu(Console& console) {
    console.clearScreen();
    console.printLine("Please choose a difficulty level.");
    console.printLine("");
    for (const DifficultyEntry& entry : difficultyEntries) {
        MenuLine line;
        line.addEntry(entry.key, entry.label, keyColumns);
        console.printLine(line.text());
    }
}

// The text for a skill key, or nothing for any other key.
const char* skillFor(const Text& key) {
    for (const DifficultyEntry& entry : difficultyEntries) {
        if (key == entry.key) return entry.skill;
    }
    return nullptr;
}

} // namespace

void chooseDifficulty(Console& console, LaunchSettings& settings) {
    drawDifficultyMenu(console);
    for (;;) {
        const char* skill = skillFor(console.readKey());
        // Null means the key is not in the table; the loop then waits for another without
        // redrawing.
        if (skill != nullptr) {
            settings.addParameter(skill);
            return;
        }
    }
}
