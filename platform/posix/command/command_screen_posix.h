// The cells the command draws on its pseudo-terminal, kept as PC
// characters and colours while libvterm reads its output.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "console/services.h"
#include "platform/posix/command/emulator_guard.h"
#include "platform/posix/command/key_readback.h"
#include "platform/posix/command/plain_text.h"
#include "platform/posix/terminal/scrollback.h"

struct VTerm;
struct VTermState;

// The screen as the command sees it. libvterm's terminal state reads the
// command's bytes (escape sequences, cursor, pen, modes, scroll regions)
// and tells us each glyph, erase and scroll; the cells themselves are ours,
// kept already as PC characters and colours. A command floods the screen
// with text and scrolls far more often than anything is drawn, so a glyph
// costs one cell write, a scroll moves rows by reference, and a frame
// copies only the rows changed since the one before. The result is what
// libvterm's own screen layer would hold, which the tests check.
class CommandScreen final : private EmulatorSink {
public:
    CommandScreen(Display& display, uint8_t startAttribute);
    ~CommandScreen();
    CommandScreen(const CommandScreen&) = delete;
    CommandScreen& operator=(const CommandScreen&) = delete;

    bool ready() const { return vt_ != nullptr && keptCells_ != nullptr && keptReversed_ != nullptr; }
    // The command finds the screen and the cursor as we left them, and
    // draws in the colours the screen is printing in.
    void load(const Screen& screen, Position cursor);
    // Where the terminal's answers to the command's questions go, and
    // where they are noted, where anywhere.
    void replyTo(int fd, InputRecord* record = nullptr) {
        replyFd_ = fd;
        record_ = record;
    }
    void feed(const char* bytes, size_t count);
    // Something to show since the last copy: cells, the cursor, its shape.
    bool changed() const { return dirtyRows_ != 0 || cursorChanged_; }
    void copyInto(Screen& screen);
    Position cursor() const;
    CursorShape cursorShape() const { return cursorVisible_ ? CursorShape::underline : CursorShape::hidden; }

    // The rows scrolled off the top of the screen, as a terminal's
    // scrollback would take them: how many so far, and of the newest
    // keptRowCount the count from number first on, into rows as the
    // display shows them.
    static constexpr uint32_t keptRowCount = 1024;
    uint64_t scrolledOff() const { return scrolledOff_; }
    void rowsScrolledOff(uint64_t first, uint32_t count, GridRow* rows) const;

private:
    friend struct CommandScreenEvents; // libvterm's callbacks

    // A cell as libvterm's screen keeps the parts we show: the character
    // already in code page 437, both colours as PC colours (bold already
    // in the foreground), and the flags the attribute is made with last.
    struct alignas(4) PenCell {
        uint8_t character = ' ';
        uint8_t foreground = 7;
        uint8_t background = 0;
        uint8_t flags = 0;
    };
    static constexpr uint8_t reverseFlag = 1;
    static constexpr uint8_t blinkFlag = 2;
    static constexpr uint8_t protectedFlag = 4;

    PenCell& at(int row, int column) { return cells_[rowSlot_[row]][column]; }
    void markRows(int startRow, int endRow);
    void updatePen();
    void erase(int startRow, int endRow, int startColumn, int endColumn, bool selective);
    void scrollRows(int startRow, int endRow, int downward);
    void keepScrolledOff(int rowCount);
    bool atBottomLineStart() const;
    void feedHolding(const char* bytes, size_t count);
    void feedWhole(const char* bytes, size_t count);
    size_t feedEmulator(const char* bytes, size_t count);
    size_t plainLinesToTake(const char* bytes, size_t count) const;
    void takePlainLines(const char* bytes, size_t count);
    void emulate(const char* bytes, size_t count) override;
    void repeat(uint32_t count) override;
    void align(const char* finalByte) override;
    void answer(const char* bytes, size_t count) override;
    void scrollUpOne();
    void moveCells(int destRow, int srcRow, int rows, int destColumn, int srcColumn, int columns);
    uint8_t attributeOf(const PenCell& cell, bool reversed) const;
    uint8_t attributeOf(const PenCell& cell) const { return attributeOf(cell, screenReversed_); }

    Display& display_;
    VTerm* vt_ = nullptr;
    VTermState* state_ = nullptr;
    uint8_t startAttribute_ = 0x07;
    int replyFd_ = -1;
    InputRecord* record_ = nullptr;
    PlainTextWatch watch_{}; // of the bytes the emulator is given
    // A UTF-8 character the last bytes began and did not finish.
    char heldCharacter_[6] = {};
    uint8_t heldLength_ = 0;
    EmulatorGuard guard_{};
    // The width libvterm gave the last character it printed as text, which
    // is what its REP repeats; its alignment pattern does not count.
    int lastGlyphWidth_ = 0;
    bool aligning_ = false;

    // The pen as libvterm sets it, and the cells it writes and erases with.
    uint8_t penForeground_ = 7;
    uint8_t penBackground_ = 0;
    bool penBold_ = false;
    bool penReverse_ = false;
    bool penBlink_ = false;
    PenCell glyphPen_{};
    PenCell protectedPen_{};

    // Row r of the screen is cells_[rowSlot_[r]]: a scroll of whole rows
    // only turns these numbers round.
    PenCell cells_[Screen::rows][Screen::columns]{};
    uint8_t rowSlot_[Screen::rows]{};
    uint32_t dirtyRows_ = 0; // bit r: row r changed since the last copy
    // Row n scrolled off is row n % keptRowCount of these: its cells as
    // they were, made into the display's cells only if they are sent, and
    // whether the screen was reversed then. Left as allocated (unwritten
    // memory costs nothing) until rows come.
    std::unique_ptr<unsigned char[]> keptCells_;
    std::unique_ptr<bool[]> keptReversed_;
    uint64_t scrolledOff_ = 0;
    bool cursorChanged_ = false;
    bool cursorVisible_ = true;
    bool screenReversed_ = false;
};
