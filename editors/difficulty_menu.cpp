/*
 * Draws the menu once, then reads keys until one names a level, and adds that level's parameter to
 * the launch settings.
 */
#include "editors/difficulty_menu.h"

namespace {

void drawDifficultyMenu(Console& console) {
    console.clearScreen();
    console.printLine("Please choose a difficulty level.");
    console.printLine("");
    console.printLine("1) I'm too young to die.");
    console.printLine("2) Hey, not too rough.");
    console.printLine("3) Hurt me plenty.");
    console.printLine("4) Ultra-Violence.");
    console.printLine("5) NIGHTMARE!");
}

// The text for a skill key, or nothing for any other key.
const char* skillFor(const Text& key) {
    static const char* const skills[] = {" -SKILL 1", " -SKILL 2", " -SKILL 3", " -SKILL 4", " -SKILL 5"};
    // Paired with skills by index, so both tables and the loop bound must change together: key "3"
    // is found at index 2 and gives " -SKILL 3".
    static const char* const keys[] = {"1", "2", "3", "4", "5"};
    for (int i = 0; i < 5; ++i) {
        if (key == keys[i]) return skills[i];
    }
    return nullptr;
}

} // namespace

void chooseDifficulty(Console& console, LaunchSettings& settings) {
    drawDifficultyMenu(console);
    for (;;) {
        // Any other key yields null and is passed over without a redraw.
        const char* skill = skillFor(console.readKey());
        if (skill != nullptr) {
            settings.addParameter(skill);
            return;
        }
    }
}
