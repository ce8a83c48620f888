// Commands on Windows: the interpreter (COMSPEC, else cmd.exe) started
// with "/C " and the command, in Portalix's console, and waited for. It
// writes into the same screen buffer and reads the keys typed ahead from
// the console's input, where those it leaves stay for Portalix; afterwards
// the cells and the cursor are read back.
#pragma once
#include "console/services.h"

class ControlEvents;
class WindowsConsole;
class WindowsKeyboard;

class WindowsCommandRunner final : public CommandRunner {
public:
    WindowsCommandRunner(WindowsConsole& console, WindowsKeyboard& keyboard, ControlEvents& events)
        : console_(console), keyboard_(keyboard), events_(events) {}

    Text defaultInterpreter() const override { return Text("cmd.exe"); }
    CommandStart run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                     CommandKeys& keys) override;

private:
    WindowsConsole& console_;
    WindowsKeyboard& keyboard_;
    ControlEvents& events_;
};
