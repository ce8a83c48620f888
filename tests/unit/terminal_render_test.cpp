// The frames sent to the terminal, played into libvterm's emulator: the
// glyphs, the PC colours as ANSI ones, the cursor, and that a frame sends
// only what changed.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "platform/posix/cp437.h"
#include "platform/posix/frame_builder.h"
#include "platform/posix/terminal_codes.h"

namespace {

// The ANSI colour that shows each PC colour 0..7, written out on its own.
constexpr int ansiOfPc[8] = {0 /*black*/, 4 /*blue*/, 2 /*green*/, 6 /*cyan*/,
                             1 /*red*/,   5 /*magenta*/, 3 /*brown: dark yellow*/, 7 /*grey*/};

class Emulator {
public:
    explicit Emulator(int rows = Screen::rows, int columns = Screen::columns)
        : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &Emulator::onProperty;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void play(const std::string& bytes) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }
    VTermScreenCell cell(int row, int column) const { // 1-based, as the grid
        VTermScreenCell out{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &out);
        return out;
    }
    uint32_t glyph(int row, int column) const {
        const uint32_t c = cell(row, column).chars[0];
        return c == 0 ? 0x20 : c;
    }
    // The palette index of a colour, whichever way libvterm keeps it.
    int colorIndex(VTermColor color) const {
        if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
        vterm_screen_convert_color_to_rgb(screen_, &color);
        for (int index = 0; index < 16; ++index) {
            VTermColor entry{};
            vterm_state_get_palette_color(vterm_obtain_state(vt_), index, &entry);
            if (entry.rgb.red == color.rgb.red && entry.rgb.green == color.rgb.green &&
                entry.rgb.blue == color.rgb.blue) {
                return index;
            }
        }
        return -1;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    bool cursorVisible = true;
    int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;

private:
    static int onProperty(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
        if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = value->number;
        return 1;
    }

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
};

class FrameTest : public testing::Test {
protected:
    std::string frame(CursorView cursor = {}) {
        std::string out;
        builder.build(screen, cursor, out);
        terminal.play(out);
        return out;
    }

    TerminalCodes codes = xtermCodes();
    FrameBuilder builder{codes};
    Screen screen;
    Emulator terminal;
};

TEST_F(FrameTest, EveryCodeShowsItsPcGlyph) {
    for (int code = 0; code < 256; ++code) {
        screen.cellAt(static_cast<uint8_t>(1 + code / 80), static_cast<uint8_t>(1 + code % 80)) =
            Cell{static_cast<uint8_t>(code), 0x07};
    }
    frame();
    EXPECT_EQ(terminal.glyph(1, 1), 0x20u);   // code 0 is a blank
    EXPECT_EQ(terminal.glyph(1, 2), 0x263Au); // the smiling face
    EXPECT_EQ(terminal.glyph(1, 11), 0x25D9u); // 10 is a glyph here, not a line feed
    EXPECT_EQ(terminal.glyph(4, 15), 0x25A0u); // 254, the small square
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(terminal.glyph(1 + code / 80, 1 + code % 80), code == 0 ? 0x20u : cp437ToUnicode[code])
            << "code " << code;
    }
}

TEST_F(FrameTest, AttributesBecomeAnsiColoursAndBlink) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        screen.cellAt(static_cast<uint8_t>(1 + attribute / 80), static_cast<uint8_t>(1 + attribute % 80)) =
            Cell{'X', static_cast<uint8_t>(attribute)};
    }
    frame();
    for (int attribute = 0; attribute < 256; ++attribute) {
        const VTermScreenCell cell = terminal.cell(1 + attribute / 80, 1 + attribute % 80);
        const int foreground = ansiOfPc[attribute & 7] + ((attribute & 8) != 0 ? 8 : 0);
        EXPECT_EQ(terminal.colorIndex(cell.fg), foreground) << "attribute " << attribute;
        EXPECT_EQ(terminal.colorIndex(cell.bg), ansiOfPc[(attribute >> 4) & 7]) << "attribute " << attribute;
        EXPECT_EQ(cell.attrs.blink, (attribute & 0x80) != 0 ? 1u : 0u) << "attribute " << attribute;
    }
}

TEST_F(FrameTest, TheWholeGridLandsWithoutScrollingTheTerminal) {
    screen.setColors(14, 4);
    screen.clearScreen();
    screen.printText("top");
    screen.cellAt(25, 80) = Cell{219, 0x4E};
    frame();
    EXPECT_EQ(terminal.glyph(1, 1), uint32_t{'t'});
    EXPECT_EQ(terminal.glyph(25, 80), 0x2588u);
    EXPECT_EQ(terminal.colorIndex(terminal.cell(13, 40).bg), 1); // red
}

TEST_F(FrameTest, OnlyChangedCellsAreSent) {
    screen.printLine("Please choose a number. (1 - 6)");
    const std::string first = frame();
    EXPECT_GT(first.size(), 2000u);
    EXPECT_EQ(frame(), ""); // the same frame again: nothing

    screen.cellAt(1, 8) = Cell{'C', 0x4E};
    screen.cellAt(1, 9) = Cell{'H', 0x4E};
    const std::string second = frame();
    EXPECT_LT(second.size(), 30u);
    EXPECT_EQ(terminal.glyph(1, 7), uint32_t{' '});
    EXPECT_EQ(terminal.glyph(1, 8), uint32_t{'C'});
    EXPECT_EQ(terminal.glyph(1, 9), uint32_t{'H'});
    EXPECT_EQ(terminal.glyph(1, 10), uint32_t{'o'});
    EXPECT_EQ(terminal.colorIndex(terminal.cell(1, 9).fg), 11);
    EXPECT_EQ(terminal.colorIndex(terminal.cell(1, 10).fg), 7);
}

TEST_F(FrameTest, CursorIsShownOnlyWhenAskedForAndWhereAskedFor) {
    frame();
    EXPECT_FALSE(terminal.cursorVisible);

    frame(CursorView{CursorShape::underline, Position{12, 40}});
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_EQ(terminal.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(terminal.cursor().row, 11);
    EXPECT_EQ(terminal.cursor().col, 39);
    EXPECT_EQ(frame(CursorView{CursorShape::underline, Position{12, 40}}), "");

    // A change while the cursor shows: drawn with it hidden, then put back.
    screen.cellAt(2, 2) = Cell{'x', 0x07};
    frame(CursorView{CursorShape::lowerHalf, Position{12, 41}});
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_EQ(terminal.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(terminal.cursor().col, 40);

    frame();
    EXPECT_FALSE(terminal.cursorVisible);
}

TEST_F(FrameTest, AfterInvalidateTheTerminalIsClearedAndRedrawn) {
    screen.printLine("kept");
    frame();
    terminal.play("\x1b[1;1Hgarbage\x1b[30;47m\x1b[5;5Hmore");
    builder.invalidate();
    frame();
    EXPECT_EQ(terminal.glyph(1, 1), uint32_t{'k'});
    EXPECT_EQ(terminal.glyph(1, 5), 0x20u);
    EXPECT_EQ(terminal.glyph(5, 5), 0x20u);
    EXPECT_EQ(terminal.colorIndex(terminal.cell(5, 5).bg), 0);
}

TEST(FrameOnALargerTerminal, GridStaysInTheTopLeftCorner) {
    const TerminalCodes codes = xtermCodes();
    FrameBuilder builder{codes};
    Screen screen;
    screen.setColors(14, 4);
    screen.clearScreen();
    Emulator terminal(40, 120);
    terminal.play("\x1b[30;100Hshell");
    std::string out;
    builder.build(screen, CursorView{}, out);
    terminal.play(out);
    EXPECT_EQ(terminal.colorIndex(terminal.cell(25, 80).bg), 1);
    EXPECT_NE(terminal.colorIndex(terminal.cell(25, 81).bg), 1);
    EXPECT_NE(terminal.colorIndex(terminal.cell(26, 1).bg), 1);
}

// Codes from the terminfo entries installed with ncurses: bright colours
// through setaf where there are 16, through bold where there are 8.
TEST(TerminfoCodes, BrightForegroundsByColourCountOfTheEntry) {
    struct Entry {
        const char* type;
        bool bold;
    };
    for (const Entry entry : {Entry{"xterm-256color", false}, Entry{"xterm", true}}) {
        const TerminalCodes codes = terminalCodes(entry.type, -1);
        FrameBuilder builder{codes};
        Screen screen;
        screen.cellAt(1, 1) = Cell{'Y', 0x4E};
        screen.cellAt(1, 2) = Cell{'g', 0x07};
        Emulator terminal;
        std::string out;
        builder.build(screen, CursorView{CursorShape::underline, Position{1, 3}}, out);
        terminal.play(out);
        const VTermScreenCell yellow = terminal.cell(1, 1);
        EXPECT_EQ(terminal.colorIndex(yellow.fg), entry.bold ? 3 : 11) << entry.type;
        EXPECT_EQ(yellow.attrs.bold, entry.bold ? 1u : 0u) << entry.type;
        EXPECT_EQ(terminal.colorIndex(yellow.bg), 1) << entry.type;
        EXPECT_EQ(terminal.cell(1, 2).attrs.bold, 0u) << entry.type;
        EXPECT_EQ(terminal.cursor().col, 2) << entry.type;
        EXPECT_TRUE(terminal.cursorVisible) << entry.type;
    }
}

} // namespace
