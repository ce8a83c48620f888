#include "editors/level_menu.h"

namespace {

constexpr uint8_t doubleQuote = 34;

void drawLevelList(Console& console) {
    console.clearScreen();
    console.printLine("Which level do you want to warp to?");
    console.printLine("");
    console.printLine("1)  Entryway                       22) The Catacombs");
    console.printLine("2)  Underhalls                     23) Barrels O' Fun");
    console.printLine("3)  The Gantlet                    24) The Chasm");
    console.printLine("4)  The Focus                      25) Bloodfalls");
    console.printLine("5)  The Waste Tunnels              26) The Abandoned Mines");
    console.printLine("6)  The Crusher                    27) Monster Condo");
    console.printLine("7)  Dead Simple                    28) The Spirit World");
    console.printLine("8)  Tricks and Traps               29) The Living End");
    console.printLine("9)  The Pit                        30) Ieon of Sin");
    console.printLine("10) Refueling Base                 31) Wolfenstein");
    // Level 11's name is a quoted O, so its row is printed in pieces.
    console.printText("11) ");
    console.printText(charText(doubleQuote));
    console.printText("O");
    console.printText(charText(doubleQuote));
    console.printLine(" of Destruction             32) Grosse");
}

void drawLevelListTail(Console& console) {
    console.printLine("12) The Factory");
    console.printLine("13) Downtown");
    console.printLine("14) The Inmost Dens");
    console.printLine("15) Industrial Zone");
    console.printLine("16) Suburbs");
    console.printLine("17) Tenements");
    console.printLine("18) The Courtyard");
    console.printLine("19) The Citadel");
    console.printLine("20) Gotcha!");
    console.printLine("21) Nirvana");
}

// The entries 1 to 9 are stored with a leading zero; all others as typed.
Text storedLevel(const Text& entry) {
    if (entry.length() == 1 && entry[0] >= '1' && entry[0] <= '9') return joinText("0", entry);
    return entry;
}

} // namespace

bool isAcceptedLevel(const Text& entry) {
    if (entry.empty()) return false;
    uint16_t value = 0;
    for (uint16_t i = 0; i < entry.length(); ++i) {
        const uint8_t c = entry[i];
        if (c < '0' || c > '9') return false;
        value = static_cast<uint16_t>(value * 10 + (c - '0'));
        if (value > 32) return false; // no value past 32 comes back below it
    }
    return value >= 1;
}

void chooseWarpLevel(Console& console, LaunchSettings& settings) {
    for (;;) {
        drawLevelList(console);
        drawLevelListTail(console);
        console.moveCursor(15, 36);
        const Text entry = console.readLine("Please enter a number: ");
        if (isAcceptedLevel(entry)) {
            settings.setWarpLevel(storedLevel(entry));
            return;
        }
        console.printLine("Invalid number.");
        // Seen only for an instant, as the menu is redrawn at once; shown
        // now, or the redraw would reach the display in its place.
        console.present();
    }
}
