// libvterm's own screen layer in UTF-8, 80x25 unless told otherwise: the
// terminal that the unit tests, the fuzz targets and the benchmarks hold
// a screen against.
//
// libvterm (0.1.4) cannot take everything a program may write, so the
// bytes reach it as the command screen's emulator guard hands them on
// (platform/posix/command/emulator_guard.h): no control sequence with more
// than 16 parameters, a repeat (REP) with a count it can take, and no DCS
// text at all. Given a settings request it does not know, libvterm formats
// its answer from an argument it never passed, which faults as soon as
// the formatting is checked (under the sanitizers); the requests it knows
// only answer, and a DCS changes no cell. A repeat with nothing to repeat
// still sends it round its loop forever: that is caught, and the screen
// has hung. Its screen layer's own faults (on broken UTF-8, C1 controls as
// characters, wide characters repeated) are its caller's to keep from it.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

#include "platform/posix/command/emulator_guard.h"

// A cell as libvterm's screen holds it. Colours are palette numbers, -1
// the terminal's default, or directColour(r, g, b) for one it keeps as
// RGB; flags: 1 bold, 2 blink, 4 reverse. The right half of a wide
// character has width 0.
struct ReferenceCell {
    uint32_t codePoint = ' ';
    int foreground = -1;
    int background = -1;
    int flags = 0;
    int width = 1;
    bool operator==(const ReferenceCell&) const = default;

    static constexpr int bold = 1;
    static constexpr int blink = 2;
    static constexpr int reverse = 4;
    static constexpr int directColour(int red, int green, int blue) {
        return 0x1000000 | red << 16 | green << 8 | blue;
    }
};

class ReferenceScreen final : private EmulatorSink {
public:
    static constexpr int standardRows = 25;
    static constexpr int standardColumns = 80;
    // The rows scrolled off the top kept, newest last; more than the
    // command screen keeps.
    static constexpr size_t scrolledOffKept = 1100;
    // As many cells as the screen has columns.
    using Row = std::vector<ReferenceCell>;
    // As DECSCUSR sets it; a block until then.
    enum class CursorShape : uint8_t { block, underline, bar };

    explicit ReferenceScreen(int rows = standardRows, int columns = standardColumns);
    ~ReferenceScreen();
    ReferenceScreen(const ReferenceScreen&) = delete;
    ReferenceScreen& operator=(const ReferenceScreen&) = delete;

    // One write of a program's; false once libvterm has hung. A UTF-8
    // character cut off at the end waits for the rest, as a terminal
    // would have it: libvterm shows one cut between two writes as two
    // replacement characters.
    bool feed(std::string_view bytes);
    bool hung() const { return hung_; }

    // Rows and columns from 0.
    ReferenceCell cell(int row, int column) const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    CursorShape cursorShape() const { return cursorShape_; }

    // A row's text in UTF-8, trailing blanks left out.
    std::string rowText(int row) const;
    bool contains(std::string_view text) const { return rowWith(text) >= 0; }
    int rowWith(std::string_view text) const; // -1: none
    std::string dump() const;

    // How many rows scrolled off the top, and the newest scrolledOffKept
    // of them, oldest first: as cells, and (the scrollback) as rowText
    // gives a row.
    uint64_t scrolledOff() const { return scrolledOff_; }
    const std::deque<Row>& rowsScrolledOff() const { return kept_; }
    std::deque<std::string> scrollback() const;

private:
    static int onDamage(VTermRect rect, void* user);
    static int onProperty(VTermProp property, VTermValue* value, void* user);
    static int onPushLine(int cols, const VTermScreenCell* cells, void* user);
    ReferenceCell cellOf(const VTermScreenCell& cell) const;
    int colourOf(VTermColor colour) const;
    void write(const char* bytes, size_t count);
    void emulate(const char* bytes, size_t count) override;
    void repeat(uint32_t count) override;
    void align(const char* finalByte) override;
    void answer(const char*, size_t) override {}

    int rows_ = standardRows;
    int columns_ = standardColumns;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    EmulatorGuard guard_{};
    std::string held_;
    bool cursorVisible_ = true;
    CursorShape cursorShape_ = CursorShape::block;
    uint64_t scrolledOff_ = 0;
    std::deque<Row> kept_;
    // libvterm's screen reports the same damage over and over while it
    // repeats nothing forever; a write may damage no more than a few times
    // as many cells as it has bytes.
    bool hung_ = false;
    VTermRect lastDamage_{};
    size_t sameDamage_ = 0;
    size_t damageLimit_ = 0;
    std::jmp_buf escape_{};
};
