#include "editors/parameter_files.h"

#include "settings/launch.h"

void loadParameterFile(Console& console, LaunchSettings& settings) {
    console.printLine("Please enter the filename of the alternate parameter file you wish");
    console.printLine("to load....");
    settings.useParameterFile(console.readLine(""));
    launchGame(console, settings);
}

void createParameterFile(Console& console, const LaunchSettings& settings) {
    console.printLine("Please enter the path and filename of the alternate parameter file");
    console.printLine("you wish to create...");
    const Text fileName = console.readLine("");
    console.appendLine(fileName, settings.params());
    console.printText("The file ");
    console.printText(fileName);
    console.printLine(" had been created with these parameters:");
    // The line as the game will read the file: "-warp ", the level the file
    // holds (none: a file holds the parameters alone), a blank, the parameters.
    const Text levelInFile;
    console.printLine(joinText(joinText("-warp ", levelInFile), " ", settings.params()));
    console.printLine("");
    console.printLine("Press a key...");
    console.waitKey(0); // the key stays queued for the main menu
}
