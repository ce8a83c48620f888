// The console of one run: the screen, the keyboard buffer and the system
// services that Portalix's screens are made with. It is also the run's
// failure handler: every failure ends here, with its report.
#pragma once
#include <stdint.h>

#include "console/failure.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/services.h"
#include "console/text.h"

class FileSystem;

// The back ends a run is made of.
struct Platform {
    Display& display;
    KeySource& keys;
    TickClock& clock;
    Environment& environment;
    CommandRunner& commands;
    FileSystem& files;
    Process& process;
};

enum class ExitCode : uint8_t { normal = 0, failed = 1 };

class Console final : public FailureHandler {
public:
    static constexpr uint16_t maxCommandLength = 124;

    explicit Console(const Platform& platform) : platform_(platform), keyboard_(platform.keys, platform.clock) {}

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Keyboard& keyboard() { return keyboard_; }

    // The text screen.
    void clearScreen() { screen_.clearScreen(); }
    void setColors(Arg foreground, Arg background = omitted, FailureSite site = FailureSite::here()) {
        screen_.setColors(foreground, background, site);
    }
    void moveCursor(Arg row, Arg column = omitted, FailureSite site = FailureSite::here()) {
        screen_.moveCursor(row, column, site);
    }
    void printLine(const Text& text) { screen_.printLine(text); }
    void printText(const Text& text) { screen_.printText(text); }
    void printZoned(const Text& text) { screen_.printZoned(text); }

    // Keys and pauses; the screen is shown as it stands before each wait.
    Text readKey();
    void waitKey(int32_t seconds);
    Text readLine(const Text& prompt);
    void beep() { platform_.display.beep(); }
    // Shows the screen with the display's cursor in the given shape.
    void present(CursorShape cursor = CursorShape::hidden);

    // The system.
    void runCommand(const Text& command, FailureSite site = FailureSite::here());
    void appendLine(const Text& fileName, const Text& text, FailureSite site = FailureSite::here());

    // The ways a run ends.
    [[noreturn]] void endProgram();
    [[noreturn]] void endOnBreak();
    [[noreturn]] void fail(Failure failure, FailureSite site) override;

    // Bytes for standard output: on the console they appear at the display's
    // cursor as a teletype writes them; redirected, they go to the file.
    void writeStandardOutput(const Text& bytes);

private:
    void teletype(uint8_t byte);
    [[noreturn]] void finishWithExitPrompt();

    Platform platform_;
    Screen screen_{};
    Keyboard keyboard_;
};
