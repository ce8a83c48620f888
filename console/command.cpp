// Handing a command line to the command interpreter behind its "/C " switch.
#include "console/console.h"

namespace {

Text interpreterPath(const Environment& environment, const CommandRunner& commands) {
    Text path;
    if (environment.find("COMSPEC", path)) return path;
    return commands.defaultInterpreter();
}

// The command tail: "/C " and the text, or nothing for an empty text.
Text commandTail(const Text& command) {
    if (command.empty()) return Text();
    return joinText("/C ", command);
}

} // namespace

void Console::runCommand(const Text& command, FailureSite site) {
    if (command.length() > maxCommandLength) raiseFailure(Failure::illegalFunctionCall, site);
    const Text tail = commandTail(command);
    const Text interpreter = interpreterPath(platform_.environment, platform_.commands);

    // Keys typed ahead belong to the command now; it reads them first, and
    // gives back those it did not read.
    keyboard_.collectTyped();
    CommandKeys keys;
    keyboard_.handOver(keys);

    present(CursorShape::underline);
    Position cursor = screen_.cursorPosition();
    const CommandStart start = platform_.commands.run(interpreter, tail, screen_, cursor, keys);
    keyboard_.takeBack(keys);
    screen_.resyncPosition(cursor);
    if (start == CommandStart::outOfMemory) raiseFailure(Failure::outOfMemory, site);
    if (start == CommandStart::cannotStart) raiseFailure(Failure::illegalFunctionCall, site);
}
