// The Windows console as Portalix's display: the console's screen buffer,
// set to 80x25 for the run, is the screen; the cells are written with
// WriteConsoleOutputW as the glyphs of code page 437, the cursor's shapes
// set with SetConsoleCursorInfo. What the user had (buffer size, window,
// modes, text attributes, cursor) is noted at takeOver and put back by
// giveBack, at every end.
#pragma once
#include <windows.h>

#include <cstdint>

#include "console/screen.h"
#include "console/services.h"

class WindowsConsole final : public Display {
public:
    WindowsConsole();
    ~WindowsConsole();
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // The console's input and output, whatever standard input and output are.
    bool open();
    // Notes the user's state and sets the buffer to 80x25 and the input
    // to key events with Ctrl-C as a key; false when the console cannot
    // hold 80x25.
    bool takeOver();

    void present(const Screen& screen, CursorView cursor) override;
    void beep() override;

    HANDLE input() const { return input_; }

    // Around a command: the user's input mode, and the screen's colours
    // for what the command writes; afterwards Portalix's modes and size
    // again, and the cells and the cursor as the command left them.
    void handToCommand(uint8_t attribute);
    void takeBack(Screen& screen, Position& cursor);

    // The cursor at the given cell, and everything noted at takeOver.
    void giveBack(Position cursor);
    // Where the last present put the print position.
    Position shownCursorPosition() const { return shownCursor_.position; }

private:
    bool setSize(SHORT columns, SHORT rows);
    void showCells(const Screen& screen);
    void showCursor(CursorView cursor);
    void setOwnInputMode();
    void loadCells(Screen& screen);
    Position cursorPosition() const;

    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE output_ = INVALID_HANDLE_VALUE;
    bool taken_ = false;
    DWORD userInputMode_ = 0;
    DWORD userOutputMode_ = 0;
    CONSOLE_SCREEN_BUFFER_INFO userBuffer_{};
    CONSOLE_CURSOR_INFO userCursor_{};
    CHAR_INFO shown_[Screen::rows * Screen::columns]{};
    bool shownValid_ = false;
    CursorView shownCursor_{};
    bool cursorValid_ = false;
};
