#include "editors/pwad_selection.h"

namespace {

// The name in capitals; "/D" asks for the directory listing instead.
Text askPwadName(Console& console) {
    for (;;) {
        console.printLine("Please enter the name of the PWAD (without the .WAD extension)");
        console.printLine("or /D for a directory search.");
        const Text name = toUpper(console.readLine(""));
        if (!(name == "/D")) return name;
        console.runCommand("DIR /P *.WAD");
    }
}

} // namespace

void choosePwad(Console& console, LaunchSettings& settings) {
    const Text name = askPwadName(console);
    settings.addPwad(name);
    console.printZoned("Got it. Added ");
    console.printLine(joinText(name, ".WAD."));
    console.printLine("Press a key...");
    console.waitKey(0); // the key stays queued for the main menu
}
