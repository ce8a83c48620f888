/*
 * Shows the 80x25 grid in the console's own screen buffer and reads it back after a command has
 * written there. open notes the user's settings, takeOver changes them and giveBack restores them,
 * so they must run in that order. Between them, present compares each frame with the last one
 * written and skips what is unchanged; takeBack drops that memory, because a command may have
 * drawn over it. Cells and positions count from 1 in the program and from 0 in the console.
 */
#include "platform/windows/console_windows.h"

#include "platform/windows/wide_text.h"

namespace {

constexpr SHORT screenColumns = Screen::columns;
constexpr SHORT screenRows = Screen::rows;
// How much of the cell's height the cursor fills, in percent from the bottom.
constexpr DWORD underlinePercent = 15;
constexpr DWORD lowerHalfPercent = 50;
// The console has no blinking: bit 7 would be a bright background there,
// so a blinking cell shows steady in its colours.
constexpr WORD consoleColourBits = 0x7F;

HANDLE openConsoleFile(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// The attribute loses its blink bit on the way: 0x9F is written as 0x1F.
CHAR_INFO charInfoOf(const Cell& cell) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = glyphOf(cell.character);
    info.Attributes = static_cast<WORD>(cell.attribute & consoleColourBits);
    return info;
}

bool sameCells(const CHAR_INFO* a, const CHAR_INFO* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i].Char.UnicodeChar != b[i].Char.UnicodeChar || a[i].Attributes != b[i].Attributes) return false;
    }
    return true;
}

bool sameCursor(CursorView a, CursorView b) {
    return a.shape == b.shape && a.position.row == b.position.row && a.position.column == b.position.column;
}

// Row 25, column 80 becomes X 79, Y 24.
COORD coordOf(Position at) { return COORD{static_cast<SHORT>(at.column - 1), static_cast<SHORT>(at.row - 1)}; }

} // namespace

WindowsConsole::WindowsConsole() = default;

// Closes the handles only; the user's settings come back through giveBack, which needs them still
// open.
WindowsConsole::~WindowsConsole() {
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
}

bool WindowsConsole::open() {
    input_ = openConsoleFile(L"CONIN$");
    output_ = openConsoleFile(L"CONOUT$");
    // The user's state is read here, before anything is changed. The chain stops at the first
    // failure, so true means that all four were read.
    return input_ != INVALID_HANDLE_VALUE && output_ != INVALID_HANDLE_VALUE &&
           GetConsoleScreenBufferInfo(output_, &userBuffer_) && GetConsoleCursorInfo(output_, &userCursor_) &&
           GetConsoleMode(input_, &userInputMode_) && GetConsoleMode(output_, &userOutputMode_);
}

bool WindowsConsole::takeOver() {
    // Set before the first change, so giveBack also undoes a takeover that fails halfway.
    taken_ = true;
    setOwnInputMode();
    if (!setSize(screenColumns, screenRows)) return false;
    CONSOLE_SCREEN_BUFFER_INFO now{};
    return GetConsoleScreenBufferInfo(output_, &now) && now.dwSize.X >= screenColumns && now.dwSize.Y >= screenRows;
}

// Key events only, Ctrl-C among them; no echo, no line editing, no mouse.
void WindowsConsole::setOwnInputMode() { SetConsoleMode(input_, ENABLE_EXTENDED_FLAGS); }

// The window shrinks first where the buffer gets smaller than it, and
// stands at the buffer's top-left corner afterwards.
bool WindowsConsole::setSize(SHORT columns, SHORT rows) {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if (!GetConsoleScreenBufferInfo(output_, &now)) return false;
    // Window edges are inclusive: 0 to 79 is 80 columns, hence the + 1 here and the - 1 below.
    const SHORT width = now.srWindow.Right - now.srWindow.Left + 1;
    const SHORT height = now.srWindow.Bottom - now.srWindow.Top + 1;
    // A buffer cannot be made smaller than its window. Going to 80x25, a 120x20 window first
    // becomes 80x20: each side only shrinks here and grows after the buffer has its new size.
    SMALL_RECT fitting{0, 0, static_cast<SHORT>((width < columns ? width : columns) - 1),
                       static_cast<SHORT>((height < rows ? height : rows) - 1)};
    SetConsoleWindowInfo(output_, TRUE, &fitting);
    const bool sized = SetConsoleScreenBufferSize(output_, COORD{columns, rows}) != 0;
    // The largest window depends on the buffer's size as well as on the display, so it is asked
    // for after the resize.
    CONSOLE_SCREEN_BUFFER_INFO after{};
    GetConsoleScreenBufferInfo(output_, &after);
    const SHORT largestColumns = after.dwMaximumWindowSize.X;
    const SHORT largestRows = after.dwMaximumWindowSize.Y;
    SMALL_RECT window{0, 0, static_cast<SHORT>((columns < largestColumns ? columns : largestColumns) - 1),
                      static_cast<SHORT>((rows < largestRows ? rows : largestRows) - 1)};
    SetConsoleWindowInfo(output_, TRUE, &window);
    // Only the buffer's size decides the result; a window smaller than the grid still counts as
    // success.
    return sized;
}

// The cursor of the frame is set before its cells, so anything that reads
// the console back and finds the new cells finds their cursor too.
void WindowsConsole::present(const Screen& screen, CursorView cursor) {
    showCursor(cursor);
    showCells(screen);
}

// The whole grid in one call, and only when something changed: the
// console redraws what it is given.
void WindowsConsole::showCells(const Screen& screen) {
    CHAR_INFO cells[Screen::rows * Screen::columns];
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            cells[(row - 1) * Screen::columns + (column - 1)] = charInfoOf(screen.cell(row, column));
        }
    }
    const size_t count = Screen::rows * Screen::columns;
    // After takeBack shownValid_ is false, so the next frame is written whole even if it equals
    // the last one.
    if (shownValid_ && sameCells(cells, shown_, count)) return;
    SMALL_RECT region{0, 0, screenColumns - 1, screenRows - 1};
    WriteConsoleOutputW(output_, cells, COORD{screenColumns, screenRows}, COORD{0, 0}, &region);
    for (size_t i = 0; i < count; ++i) shown_[i] = cells[i];
    shownValid_ = true;
}

void WindowsConsole::showCursor(CursorView cursor) {
    if (cursorValid_ && sameCursor(cursor, shownCursor_)) return;
    // A hidden cursor is not moved, but its position is still remembered below for
    // shownCursorPosition.
    if (cursor.shape != CursorShape::hidden) SetConsoleCursorPosition(output_, coordOf(cursor.position));
    CONSOLE_CURSOR_INFO info{};
    info.dwSize = cursor.shape == CursorShape::lowerHalf ? lowerHalfPercent : underlinePercent;
    info.bVisible = cursor.shape != CursorShape::hidden;
    SetConsoleCursorInfo(output_, &info);
    shownCursor_ = cursor;
    cursorValid_ = true;
}

void WindowsConsole::beep() { MessageBeep(MB_OK); }

void WindowsConsole::handToCommand(uint8_t attribute) {
    SetConsoleMode(input_, userInputMode_);
    // Colours only what is written from now on; cells already on the screen keep theirs.
    SetConsoleTextAttribute(output_, static_cast<WORD>(attribute & consoleColourBits));
}

// The command may have changed mode and size, so both are set again before the top-left 80x25
// cells are read. The cursor is read after the resize too, as that can move it.
void WindowsConsole::takeBack(Screen& screen, Position& cursor) {
    setOwnInputMode();
    setSize(screenColumns, screenRows);
    loadCells(screen);
    cursor = cursorPosition();
    shownValid_ = false;
    cursorValid_ = false;
}

void WindowsConsole::loadCells(Screen& screen) {
    CHAR_INFO cells[Screen::rows * Screen::columns]{};
    SMALL_RECT region{0, 0, screenColumns - 1, screenRows - 1};
    // When the read fails, the screen keeps the cells it had.
    if (!ReadConsoleOutputW(output_, cells, COORD{screenColumns, screenRows}, COORD{0, 0}, &region)) return;
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            const CHAR_INFO& info = cells[(row - 1) * Screen::columns + (column - 1)];
            // A cell's attribute has eight bits, so the console's flags above the colour byte are
            // dropped.
            screen.cellAt(row, column) =
                Cell{codeOfGlyph(info.Char.UnicodeChar), static_cast<uint8_t>(info.Attributes & 0xFF)};
        }
    }
}

Position WindowsConsole::cursorPosition() const {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if (!GetConsoleScreenBufferInfo(output_, &now)) return Position{};
    // Held inside the grid in case the buffer is still larger: Y 40 gives row 25.
    const SHORT row = now.dwCursorPosition.Y < screenRows ? now.dwCursorPosition.Y : screenRows - 1;
    const SHORT column = now.dwCursorPosition.X < screenColumns ? now.dwCursorPosition.X : screenColumns - 1;
    return Position{static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column + 1)};
}

// The user's buffer size comes back with the window at its top, where
// Portalix's last screen stands.
void WindowsConsole::giveBack(Position cursor) {
    // Does nothing before takeOver or on a second call, so several ways out may each call it.
    if (!taken_) return;
    taken_ = false;
    // The window's size is kept but not its place. For a 120x30 window on a 120x9000 buffer,
    // setSize opens the window as tall as the display allows, and the call after it brings it back
    // to 30 rows.
    const SHORT width = userBuffer_.srWindow.Right - userBuffer_.srWindow.Left + 1;
    const SHORT height = userBuffer_.srWindow.Bottom - userBuffer_.srWindow.Top + 1;
    setSize(userBuffer_.dwSize.X, userBuffer_.dwSize.Y);
    SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    SetConsoleWindowInfo(output_, TRUE, &window);
    SetConsoleCursorPosition(output_, coordOf(cursor));
    SetConsoleCursorInfo(output_, &userCursor_);
    SetConsoleTextAttribute(output_, userBuffer_.wAttributes);
    SetConsoleMode(input_, userInputMode_);
    SetConsoleMode(output_, userOutputMode_);
}
