// The frames sent to the terminal, played into libvterm's emulator: the
// glyphs, the PC colours as ANSI ones, the cursor, that a frame sends only
// what changed, and that every shortcut (erasing, short moves, rewritten
// gaps, the terminal's own scrolling) leaves exactly the grid's cells, on
// terminals that erase in the current colours and on those that do not.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "platform/common/cp437.h"
#include "platform/posix/terminal/frame_builder.h"
#include "platform/posix/terminal/terminal_codes_posix.h"
#include "platform/posix/terminal/terminfo_parameters.h"
#include "tests/common/reference_screen.h"

namespace {

// The ANSI colour that shows each PC colour 0..7, written out on its own.
constexpr int ansiOfPc[8] = {
    0 /*black*/, 4 /*blue*/, 2 /*green*/, 6 /*cyan*/, 1 /*red*/, 5 /*magenta*/, 3 /*brown: dark yellow*/, 7 /*grey*/};

// The reference screen as these tests read it: rows and columns from 1,
// as the grid counts them.
class Terminal {
public:
    explicit Terminal(int rows = Screen::rows, int columns = Screen::columns) : screen_(rows, columns) {}

    void play(const std::string& bytes) {
        EXPECT_TRUE(screen_.feed(backColorErase ? bytes : erasingInDefaultColors(bytes))) << "the terminal hung";
    }
    ReferenceCell cell(int row, int column) const { return screen_.cell(row - 1, column - 1); }
    uint32_t glyph(int row, int column) const { return cell(row, column).codePoint; }
    int cursorRow() const { return screen_.cursorRow() + 1; }
    int cursorColumn() const { return screen_.cursorColumn() + 1; }
    bool cursorVisible() const { return screen_.cursorVisible(); }
    ReferenceScreen::CursorShape cursorShape() const { return screen_.cursorShape(); }
    // The rows the terminal scrolled into its scrollback, oldest first:
    // cell by cell, and as their text without the blanks at the end.
    const std::deque<ReferenceScreen::Row>& scrolledCells() const { return screen_.rowsScrolledOff(); }
    std::vector<std::string> scrollback() const {
        const std::deque<std::string> rows = screen_.scrollback();
        return {rows.begin(), rows.end()};
    }

    // libvterm erases, inserts and deletes in the current colours; a
    // terminal without back-colour erase does it in its default colours,
    // which playing each of those with the colours reset around it gives.
    bool backColorErase = true;

private:
    static std::string erasingInDefaultColors(const std::string& bytes) {
        std::string out;
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t end = controlSequenceEnd(bytes, at);
            if (end == at) {
                out += bytes[at++];
                continue;
            }
            const std::string sequence = bytes.substr(at, end - at);
            const char final = sequence.back();
            const bool erases = sequence[2] != '?' && std::string("JKXLM").find(final) != std::string::npos;
            out += erases ? "\x1b"
                            "7\x1b[0m" +
                                sequence +
                                "\x1b"
                                "8"
                          : sequence;
            at = end;
        }
        return out;
    }
    // The end of the CSI sequence that starts at `at`, or `at` itself.
    static size_t controlSequenceEnd(const std::string& bytes, size_t at) {
        if (bytes.compare(at, 2, "\x1b[") != 0) return at;
        size_t end = at + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        return end < bytes.size() ? end + 1 : at;
    }

    ReferenceScreen screen_;
};

bool blinks(const ReferenceCell& cell) { return (cell.flags & ReferenceCell::blink) != 0; }
bool bold(const ReferenceCell& cell) { return (cell.flags & ReferenceCell::bold) != 0; }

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
    Terminal terminal;
};

TEST_F(FrameTest, EveryCodeShowsItsPcGlyph) {
    for (int code = 0; code < 256; ++code) {
        screen.cellAt(static_cast<uint8_t>(1 + code / 80), static_cast<uint8_t>(1 + code % 80)) =
            Cell{static_cast<uint8_t>(code), 0x07};
    }
    frame();
    EXPECT_EQ(terminal.glyph(1, 1), 0x20u);    // code 0 is a blank
    EXPECT_EQ(terminal.glyph(1, 2), 0x263Au);  // the smiling face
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
        const ReferenceCell cell = terminal.cell(1 + attribute / 80, 1 + attribute % 80);
        const int foreground = ansiOfPc[attribute & 7] + ((attribute & 8) != 0 ? 8 : 0);
        EXPECT_EQ(cell.foreground, foreground) << "attribute " << attribute;
        EXPECT_EQ(cell.background, ansiOfPc[(attribute >> 4) & 7]) << "attribute " << attribute;
        EXPECT_EQ(blinks(cell), (attribute & 0x80) != 0) << "attribute " << attribute;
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
    EXPECT_EQ(terminal.cell(13, 40).background, 1); // red
}

TEST_F(FrameTest, OnlyChangedCellsAreSent) {
    screen.printLine("Please choose a number. (1 - 6)");
    frame();
    EXPECT_EQ(terminal.glyph(1, 1), uint32_t{'P'});
    EXPECT_EQ(frame(), ""); // the same frame again: nothing

    screen.cellAt(1, 8) = Cell{'C', 0x4E};
    screen.cellAt(1, 9) = Cell{'H', 0x4E};
    const std::string second = frame();
    EXPECT_LT(second.size(), 30u);
    EXPECT_EQ(terminal.glyph(1, 7), uint32_t{' '});
    EXPECT_EQ(terminal.glyph(1, 8), uint32_t{'C'});
    EXPECT_EQ(terminal.glyph(1, 9), uint32_t{'H'});
    EXPECT_EQ(terminal.glyph(1, 10), uint32_t{'o'});
    EXPECT_EQ(terminal.cell(1, 9).foreground, 11);
    EXPECT_EQ(terminal.cell(1, 10).foreground, 7);
}

TEST_F(FrameTest, CursorIsShownOnlyWhenAskedForAndWhereAskedFor) {
    frame();
    EXPECT_FALSE(terminal.cursorVisible());

    frame(CursorView{CursorShape::underline, Position{12, 40}});
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorShape(), ReferenceScreen::CursorShape::underline);
    EXPECT_EQ(terminal.cursorRow(), 12);
    EXPECT_EQ(terminal.cursorColumn(), 40);
    EXPECT_EQ(frame(CursorView{CursorShape::underline, Position{12, 40}}), "");

    // A change while the cursor shows: drawn with it hidden, then put back.
    screen.cellAt(2, 2) = Cell{'x', 0x07};
    frame(CursorView{CursorShape::lowerHalf, Position{12, 41}});
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorShape(), ReferenceScreen::CursorShape::block);
    EXPECT_EQ(terminal.cursorColumn(), 41);

    frame();
    EXPECT_FALSE(terminal.cursorVisible());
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
    EXPECT_EQ(terminal.cell(5, 5).background, 0);
}

TEST(FrameOnALargerTerminal, GridStaysInTheTopLeftCorner) {
    const TerminalCodes codes = xtermCodes();
    FrameBuilder builder{codes};
    Screen screen;
    screen.setColors(14, 4);
    screen.clearScreen();
    Terminal terminal(40, 120);
    terminal.play("\x1b[30;100Hshell");
    std::string out;
    builder.build(screen, CursorView{}, out);
    terminal.play(out);
    EXPECT_EQ(terminal.cell(25, 80).background, 1);
    EXPECT_NE(terminal.cell(25, 81).background, 1);
    EXPECT_NE(terminal.cell(26, 1).background, 1);
}

// Codes from the terminfo entries installed with ncurses: bright colours
// through setaf where there are 16, through bold where there are 8, and
// as the palette's own where setaf takes RGB values (xterm-direct).
TEST(TerminfoCodes, BrightForegroundsByColourCountOfTheEntry) {
    struct Entry {
        const char* type;
        bool bold;
    };
    for (const Entry entry : {Entry{"xterm-256color", false}, Entry{"xterm", true}, Entry{"xterm-direct", false}}) {
        const TerminalCodes codes = terminalCodes(entry.type);
        FrameBuilder builder{codes};
        Screen screen;
        screen.cellAt(1, 1) = Cell{'Y', 0x4E};
        screen.cellAt(1, 2) = Cell{'g', 0x07};
        Terminal terminal;
        std::string out;
        builder.build(screen, CursorView{CursorShape::underline, Position{1, 3}}, out);
        terminal.play(out);
        const ReferenceCell yellow = terminal.cell(1, 1);
        EXPECT_EQ(yellow.foreground, entry.bold ? 3 : 11) << entry.type;
        EXPECT_EQ(bold(yellow), entry.bold) << entry.type;
        EXPECT_EQ(yellow.background, 1) << entry.type;
        EXPECT_FALSE(bold(terminal.cell(1, 2))) << entry.type;
        EXPECT_EQ(terminal.cursorColumn(), 3) << entry.type;
        EXPECT_TRUE(terminal.cursorVisible()) << entry.type;
    }
}

// A key typed at a line: the character, and the cursor hidden around it
// and shown again, its shape and blink left as the first frame set them.
// Where the cursor is hidden by other means than DEC's visibility mode
// (the Linux console), showing it needs the full code.
TEST(TerminfoCodes, AKeysUpdateSendsOnlyTheCharacterAndTheCursorBack) {
    struct Entry {
        const char* type;
        const char* update;
    };
    for (const Entry entry :
         {Entry{"xterm-256color", "\x1b[?25lx\x1b[?25h"}, Entry{"linux", "\x1b[?25l\x1b[?1cx\x1b[?25h\x1b[?0c"}}) {
        const TerminalCodes codes = terminalCodes(entry.type);
        FrameBuilder builder{codes};
        Screen screen;
        Terminal terminal;
        for (uint8_t column = 1; column <= 4; ++column) screen.cellAt(3, column) = Cell{'a', 0x07};
        std::string out;
        builder.build(screen, CursorView{CursorShape::underline, Position{3, 5}}, out);
        terminal.play(out);
        screen.cellAt(3, 5) = Cell{'x', 0x07};
        builder.build(screen, CursorView{CursorShape::underline, Position{3, 6}}, out);
        terminal.play(out);
        EXPECT_EQ(out, entry.update) << entry.type;
        EXPECT_EQ(terminal.glyph(3, 5), uint32_t{'x'}) << entry.type;
        EXPECT_EQ(terminal.cursorColumn(), 6) << entry.type;
        EXPECT_TRUE(terminal.cursorVisible()) << entry.type;
    }
}

// ------------------------------------------------ every cell, every way

// How a grid cell should look on the terminal under the codes.
struct Look {
    uint32_t glyph = ' ';
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool blink = false;
};

Look lookOf(const Cell& cell, const TerminalCodes& codes) {
    const bool bright = (cell.attribute & 0x08) != 0;
    const bool throughBold = !codes.setForeground.empty() && codes.colors < 16;
    Look look;
    look.glyph = cp437ToUnicode[cell.character];
    look.foreground = ansiOfPc[cell.attribute & 7] + (bright && !throughBold ? 8 : 0);
    look.background = ansiOfPc[(cell.attribute >> 4) & 7];
    look.bold = bright && throughBold;
    look.blink = (cell.attribute & 0x80) != 0;
    return look;
}

Look lookShown(const ReferenceCell& cell) {
    return Look{cell.codePoint, cell.foreground, cell.background, bold(cell), blinks(cell)};
}

bool operator==(const Look& a, const Look& b) {
    return a.glyph == b.glyph && a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
           a.blink == b.blink;
}

std::string describe(const Look& look) {
    return "U+" + std::to_string(look.glyph) + " fg " + std::to_string(look.foreground) + " bg " +
           std::to_string(look.background) + (look.bold ? " bold" : "") + (look.blink ? " blink" : "");
}

// Every cell of the grid with its glyph, colours, bold and blink.
testing::AssertionResult showsGrid(const Terminal& terminal, const Screen& screen, const TerminalCodes& codes) {
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            const Look wanted = lookOf(screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column)), codes);
            const Look shown = lookShown(terminal.cell(row, column));
            if (!(wanted == shown)) {
                return testing::AssertionFailure() << "cell " << row << "," << column << ": shows " << describe(shown)
                                                   << ", the grid has " << describe(wanted);
            }
        }
    }
    return testing::AssertionSuccess();
}

// The shape only where the codes set one (the Linux console has none).
testing::AssertionResult showsCursor(const Terminal& terminal, CursorView cursor, const TerminalCodes& codes) {
    if (cursor.shape == CursorShape::hidden) {
        if (!terminal.cursorVisible()) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the cursor shows";
    }
    const ReferenceScreen::CursorShape shape = cursor.shape == CursorShape::underline
                                                   ? ReferenceScreen::CursorShape::underline
                                                   : ReferenceScreen::CursorShape::block;
    const bool shaped = codes.underlineShape.empty() || terminal.cursorShape() == shape;
    if (terminal.cursorVisible() && shaped && terminal.cursorRow() == cursor.position.row &&
        terminal.cursorColumn() == cursor.position.column) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "cursor at " << terminal.cursorRow() << "," << terminal.cursorColumn()
                                       << " visible " << terminal.cursorVisible() << " shape "
                                       << static_cast<int>(terminal.cursorShape());
}

// Beyond the grid a larger terminal keeps what the first frame's clear
// left: blanks in its own default colours.
testing::AssertionResult leavesTheRestAlone(const Terminal& terminal, int rows, int columns) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if (row <= Screen::rows && column <= Screen::columns) continue;
            const ReferenceCell cell = terminal.cell(row, column);
            if (cell.codePoint != ' ' || cell.background != -1) {
                return testing::AssertionFailure() << "cell " << row << "," << column << " beyond the grid changed";
            }
        }
    }
    return testing::AssertionSuccess();
}

// A builder, its codes and a terminal of the given size that erases in
// the current colours or not.
struct Rig {
    Rig(TerminalCodes from, bool backColorErase, TerminalSize told, int rows = Screen::rows,
        int columns = Screen::columns)
        : codes(std::move(from)), terminal(rows, columns) {
        codes.backColorErase = codes.backColorErase && backColorErase;
        terminal.backColorErase = codes.backColorErase;
        builder.setTerminalSize(told);
    }
    std::string frame(CursorView cursor = {}) {
        std::string out;
        builder.build(screen, cursor, out);
        terminal.play(out);
        return out;
    }

    TerminalCodes codes;
    FrameBuilder builder{codes};
    Terminal terminal;
    Screen screen;
};

constexpr TerminalSize exact{Screen::rows, Screen::columns};
constexpr TerminalSize untold{};

// The bytes with the escapes spelled out, for failure messages.
std::string spelled(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\x1b') out += "\\e";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

int addressesIn(const std::string& bytes) {
    int count = 0;
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && bytes[end] == 'H' && end > at + 2) ++count;
    }
    return count;
}

void fillRow(Screen& screen, int row, const char* text, uint8_t attribute) {
    for (int column = 1; column <= Screen::columns; ++column) {
        const char c = *text != '\0' ? *text++ : ' ';
        screen.cellAt(static_cast<uint8_t>(row), static_cast<uint8_t>(column)) =
            Cell{static_cast<uint8_t>(c), attribute};
    }
}

void fillScreen(Screen& screen, uint8_t attribute) {
    for (int row = 1; row <= Screen::rows; ++row) fillRow(screen, row, "", attribute);
}

// Rows 2 to 24 up to 1 to 23, row 24 blank, row 25 kept: the PC's scroll.
void scrollRowsUp(Screen& screen, uint8_t attribute) {
    for (int row = 1; row < Screen::viewportRows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            screen.cellAt(static_cast<uint8_t>(row), static_cast<uint8_t>(column)) =
                screen.cell(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column));
        }
    }
    fillRow(screen, Screen::viewportRows, "", attribute);
}

TEST(FrameShortcuts, ClearingToAColourIsOneEraseWhereTheTerminalErasesInColour) {
    for (const bool bce : {true, false}) {
        Rig rig{xtermCodes(), bce, exact};
        rig.screen.printLine("                         Welcome to Portalix!");
        rig.screen.printLine("Portalix gathers what a game of DOOM II should start with: the level to warp to,");
        rig.frame();
        fillScreen(rig.screen, 0x4E);
        fillRow(rig.screen, 2, "1) Run DOOM II now.     4) Choose an external PWAD file.", 0x4E);
        fillRow(rig.screen, 6, "Please choose a number. (1 - 6)", 0x4E);
        const std::string out = rig.frame();
        EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes)) << "bce " << bce;
        if (bce) {
            EXPECT_LT(out.size(), 160u);
            EXPECT_NE(out.find(rig.codes.eraseToScreenEnd), std::string::npos);
        } else {
            // Nothing erased: every cell written, in its colours.
            EXPECT_EQ(out.find(rig.codes.eraseToScreenEnd), std::string::npos);
            EXPECT_EQ(out.find(rig.codes.eraseToLineEnd), std::string::npos);
            EXPECT_GT(out.size(), 2000u);
        }
    }
}

// Erasing to the end of the line only where the grid is the terminal's
// width; elsewhere erasing the cells, so that nothing beyond the grid
// takes the colour.
TEST(FrameShortcuts, ABlankRowEndIsErasedWithinTheGrid) {
    struct Case {
        TerminalSize told;
        int rows;
        int columns;
        const char* erase;
    };
    for (const Case c : {Case{exact, 25, 80, "\x1b[K"}, Case{untold, 25, 80, "\x1b[71X"},
                         Case{TerminalSize{30, 100}, 30, 100, "\x1b[71X"}}) {
        Rig rig{xtermCodes(), true, c.told, c.rows, c.columns};
        fillScreen(rig.screen, 0x1F);
        fillRow(rig.screen, 3, "a row of text that runs right across the screen to its very last column, on", 0x1F);
        rig.frame();
        fillRow(rig.screen, 3, "now short", 0x1F);
        const std::string out = rig.frame();
        EXPECT_NE(out.find(c.erase), std::string::npos) << c.columns << ": " << spelled(out);
        EXPECT_LT(out.size(), 40u) << c.columns;
        EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes)) << c.columns;
        EXPECT_TRUE(leavesTheRestAlone(rig.terminal, c.rows, c.columns)) << c.columns;
    }
}

TEST(FrameShortcuts, AShortGapOfUnchangedCellsIsWrittenAgainInsteadOfAnAddress) {
    Rig rig{xtermCodes(), true, exact};
    fillRow(rig.screen, 5, "level 15, options 3", 0x07);
    rig.frame();
    rig.screen.cellAt(5, 7) = Cell{'2', 0x07};
    rig.screen.cellAt(5, 10) = Cell{';', 0x07};
    const std::string sameColours = rig.frame();
    EXPECT_LE(addressesIn(sameColours), 1) << spelled(sameColours);
    EXPECT_NE(sameColours.find("25,;"), std::string::npos) << spelled(sameColours); // "5," written again
    EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes));

    // Gap cells in other colours than the pen's are moved over, not rewritten.
    rig.screen.cellAt(5, 8) = Cell{'1', 0x4E};
    rig.frame();
    rig.screen.cellAt(5, 7) = Cell{'3', 0x07};
    rig.screen.cellAt(5, 9) = Cell{'6', 0x07};
    rig.frame();
    EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes));
}

TEST(FrameShortcuts, TheNextRowIsReachedByCarriageReturnAndLineFeed) {
    Rig rig{xtermCodes(), true, exact};
    fillScreen(rig.screen, 0x17);
    rig.frame();
    fillRow(rig.screen, 8, "Which level do you want to warp to?", 0x17);
    fillRow(rig.screen, 9, "1)  Entryway", 0x17);
    const std::string out = rig.frame();
    EXPECT_EQ(addressesIn(out), 1) << spelled(out);
    EXPECT_NE(out.find("\n\r1)"), std::string::npos) << spelled(out);
    EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes));
}

// Rows 1 to 24 up by one with row 25 kept, drawn as changed cells, on
// terminals with and without back-colour erase and on a taller one, whose
// rows below the grid stay.
TEST(FrameShortcuts, RowsScrolledUpByOneAreDrawnWhereTheyNowStand) {
    struct Case {
        bool bce;
        int rows;
    };
    for (const Case c : {Case{true, 25}, Case{false, 25}, Case{true, 40}, Case{false, 40}}) {
        Rig rig{xtermCodes(), c.bce, TerminalSize{c.rows, 80}, c.rows, 80};
        fillScreen(rig.screen, 0x1E);
        const char* lines[] = {"1)  Play nightmare game level without monster respawn.", "2)  Disable joystick.",
                               "3)  Play Doom II without monsters.", "4)  Disable mouse."};
        for (int row = 1; row <= Screen::viewportRows; ++row) fillRow(rig.screen, row, lines[row % 4], 0x1E);
        fillRow(rig.screen, 25, "the status row stays where it is", 0x70);
        rig.frame();
        scrollRowsUp(rig.screen, 0x1E);
        fillRow(rig.screen, 24, "Would you like to add more parameters? (Y/N)", 0x1E);
        rig.frame();
        const std::string context = "bce " + std::to_string(c.bce) + ", rows " + std::to_string(c.rows);
        EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes)) << context;
        EXPECT_TRUE(leavesTheRestAlone(rig.terminal, c.rows, 80)) << context;
    }
}

// The text in the attribute, a word in another colour and a blank end in
// a third: in the text's colours, or blinking, which no erase gives.
GridRow gridRow(const std::string& text, uint8_t attribute, uint8_t blankEnd = 0) {
    GridRow row;
    for (int column = 0; column < Screen::columns; ++column) {
        const size_t at = static_cast<size_t>(column);
        const bool blank = at >= text.size();
        row.cells[column] =
            Cell{static_cast<uint8_t>(blank ? ' ' : text[at]), blank && blankEnd != 0 ? blankEnd : attribute};
    }
    for (int column = 30; column < 35 && blankEnd != 0; ++column) {
        row.cells[column] = Cell{static_cast<uint8_t>('A' + column - 30), 0x2F};
    }
    return row;
}

// The rows the terminal took into its scrollback look as the rows sent.
testing::AssertionResult scrolledOffAs(const Terminal& terminal, const std::vector<GridRow>& rows,
                                       const TerminalCodes& codes) {
    if (terminal.scrolledCells().size() != rows.size()) {
        return testing::AssertionFailure() << terminal.scrolledCells().size() << " rows, not " << rows.size();
    }
    for (size_t row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < Screen::columns; ++column) {
            const Look shown = lookShown(terminal.scrolledCells()[row][static_cast<size_t>(column)]);
            const Look wanted = lookOf(rows[row].cells[column], codes);
            if (!(shown == wanted)) {
                return testing::AssertionFailure() << "row " << row << ", column " << column + 1 << ": "
                                                   << describe(shown) << ", not " << describe(wanted);
            }
        }
    }
    return testing::AssertionSuccess();
}

std::string textOf(const GridRow& row) {
    std::string text;
    for (const Cell& cell : row.cells) text += static_cast<char>(cell.character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Rows a command scrolls off the grid's top go above it, into the
// terminal's scrollback, in order and once each, and the grid shows as it
// is: rows shown already are not drawn again for it, rows never shown are.
TEST(FrameScrollback, RowsScrolledOffLandAboveTheGridInOrder) {
    struct Case {
        bool bce;
        int rows;
    };
    for (const Case c : {Case{true, 25}, Case{false, 25}, Case{true, 40}}) {
        const std::string context = "bce " + std::to_string(c.bce) + ", rows " + std::to_string(c.rows);
        Rig rig{xtermCodes(), c.bce, TerminalSize{c.rows, 80}, c.rows, 80};
        std::vector<GridRow> grid;
        for (int row = 1; row <= Screen::rows; ++row) grid.push_back(gridRow("row " + std::to_string(row), 0x4E));
        std::vector<GridRow> sent;
        const auto show = [&](size_t first) {
            for (int row = 1; row <= Screen::rows; ++row) {
                for (int column = 1; column <= Screen::columns; ++column) {
                    rig.screen.cellAt(static_cast<uint8_t>(row), static_cast<uint8_t>(column)) =
                        grid[first + static_cast<size_t>(row) - 1].cells[column - 1];
                }
            }
            rig.frame(CursorView{CursorShape::underline, Position{25, 1}});
        };
        show(0);
        std::vector<std::string> expected;
        std::string out;
        for (const int scrolled : {3, 60}) {
            std::vector<GridRow> off;
            for (int i = 0; i < scrolled; ++i) {
                const size_t next = grid.size() - Screen::rows;
                off.push_back(grid[next]);
                grid.erase(grid.begin() + static_cast<long>(next));
                expected.push_back(textOf(off.back()));
                sent.push_back(off.back());
                const uint8_t blankEnd = grid.size() % 3 == 0 ? 0x9E : grid.size() % 3 == 1 ? 0x1E : 0x4E;
                grid.push_back(gridRow("new " + std::to_string(grid.size()), 0x1E, blankEnd));
            }
            rig.builder.scrollOff(off.data(), off.size(), out);
            rig.terminal.play(out);
            if (scrolled == 3) {
                EXPECT_LT(out.size(), 24u) << context << ": " << spelled(out);
            }
            show(grid.size() - Screen::rows);
            EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes)) << context;
        }
        EXPECT_EQ(rig.terminal.scrollback(), expected) << context;
        EXPECT_TRUE(scrolledOffAs(rig.terminal, sent, rig.codes)) << context;
        EXPECT_TRUE(leavesTheRestAlone(rig.terminal, c.rows, 80)) << context;
    }
}

// Where the terminal's height is not known, line feeds could land
// anywhere: nothing is sent for the scrollback.
TEST(FrameScrollback, NothingWhereTheTerminalsHeightIsNotKnown) {
    Rig rig{xtermCodes(), true, untold};
    rig.frame();
    const GridRow row = gridRow("gone", 0x07);
    std::string out = "stale";
    rig.builder.scrollOff(&row, 1, out);
    EXPECT_EQ(out, "");
}

TEST(FrameShortcuts, TheLastCellIsWrittenWithoutScrollingWhateverComesAfterIt) {
    for (const bool bce : {true, false}) {
        Rig rig{xtermCodes(), bce, exact};
        fillScreen(rig.screen, 0x4E);
        fillRow(rig.screen, 1, "top", 0x4E);
        rig.screen.cellAt(25, 80) = Cell{219, 0x4E};
        rig.frame();
        rig.screen.cellAt(25, 80) = Cell{' ', 0x4E};
        rig.screen.cellAt(25, 79) = Cell{'x', 0x1F};
        rig.frame();
        rig.screen.cellAt(25, 80) = Cell{'y', 0x1F};
        rig.screen.cellAt(24, 80) = Cell{'z', 0x1F};
        rig.frame(CursorView{CursorShape::underline, Position{25, 80}});
        EXPECT_EQ(rig.terminal.glyph(1, 1), uint32_t{'t'}) << "bce " << bce;
        EXPECT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes)) << "bce " << bce;
    }
}

// ------------------------------------------------ random frames

// Frames made the way the launcher makes them (screens cleared to a
// colour, lines of text, the rows scrolled up, a few cells typed, the
// last cell written) and some it never makes (cells of any character
// and attribute, blinking blanks, code 0 beside spaces), each checked
// cell by cell once the terminal has played it.
class RandomFrames {
public:
    explicit RandomFrames(uint32_t seed) : random_(seed) {}

    void next(Screen& screen) {
        const int changes = 1 + below(3);
        for (int i = 0; i < changes; ++i) change(screen);
    }
    CursorView cursor() {
        const int shape = below(3);
        if (shape == 0) return CursorView{};
        return CursorView{shape == 1 ? CursorShape::underline : CursorShape::lowerHalf,
                          Position{static_cast<uint8_t>(1 + below(25)), static_cast<uint8_t>(1 + below(80))}};
    }
    bool oneIn(int n) { return below(n) == 0; }

private:
    int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    // Mostly a few attributes, so that runs and gaps share them; now and
    // then any, blink and bright included.
    uint8_t attribute() {
        constexpr uint8_t usual[] = {0x07, 0x1E, 0x1F, 0x4E, 0x17, 0x70, 0x9E, 0x0F};
        return oneIn(5) ? static_cast<uint8_t>(below(256)) : usual[below(8)];
    }
    uint8_t character() {
        constexpr char text[] = "  eeaaoo tt  ,.;1)=";
        if (oneIn(4)) return static_cast<uint8_t>(below(256));
        return static_cast<uint8_t>(text[below(static_cast<int>(sizeof text) - 1)]);
    }
    void change(Screen& screen) {
        switch (below(8)) {
        case 0: fillScreen(screen, attribute()); break;
        case 1: scrollRowsUp(screen, attribute()); break;
        case 2: blankRowEnd(screen); break;
        case 3: screen.cellAt(25, 80) = Cell{character(), attribute()}; break;
        case 4: cells(screen, 1 + below(6)); break;
        default: line(screen); break;
        }
    }
    void line(Screen& screen) {
        const int row = 1 + below(25);
        const int column = 1 + below(80);
        const int length = 1 + below(81 - column);
        const uint8_t colors = attribute();
        for (int at = column; at < column + length; ++at) {
            screen.cellAt(static_cast<uint8_t>(row), static_cast<uint8_t>(at)) = Cell{character(), colors};
        }
    }
    void blankRowEnd(Screen& screen) {
        const int row = 1 + below(25);
        const uint8_t colors = attribute();
        for (int at = 1 + below(80); at <= 80; ++at) {
            screen.cellAt(static_cast<uint8_t>(row), static_cast<uint8_t>(at)) =
                Cell{static_cast<uint8_t>(oneIn(6) ? 0 : ' '), colors};
        }
    }
    void cells(Screen& screen, int count) {
        for (int i = 0; i < count; ++i) {
            screen.cellAt(static_cast<uint8_t>(1 + below(25)), static_cast<uint8_t>(1 + below(80))) =
                Cell{character(), attribute()};
        }
    }

    std::mt19937 random_;
};

struct TerminalSetup {
    const char* name;
    const char* terminalType; // nullptr: xterm's own codes
    bool bce;
    TerminalSize told;
    int rows;
    int columns;
};

TerminalCodes codesFor(const TerminalSetup& setup) {
    return setup.terminalType == nullptr ? xtermCodes() : terminalCodes(setup.terminalType);
}

TEST(RandomFrames, EveryFrameShowsExactlyTheGridWhateverTheTerminal) {
    const TerminalSetup setups[] = {
        {"xterm, 80x25 told", nullptr, true, exact, 25, 80},
        {"xterm, size untold", nullptr, true, untold, 25, 80},
        {"xterm, 100x30", nullptr, true, TerminalSize{30, 100}, 30, 100},
        {"xterm without bce, 80x25", nullptr, false, exact, 25, 80},
        {"xterm without bce, 100x30", nullptr, false, TerminalSize{30, 100}, 30, 100},
        {"terminfo xterm-256color", "xterm-256color", true, exact, 25, 80},
        {"terminfo xterm (8 colours, bold)", "xterm", true, exact, 25, 80},
        {"terminfo screen (no bce, no ech)", "screen", true, exact, 25, 80},
        {"terminfo vt100 (no colours, no insert or delete)", "vt100", true, exact, 25, 80},
        {"terminfo linux", "linux", true, untold, 25, 80},
    };
    constexpr int frames = 400;
    for (const TerminalSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        Rig rig{codesFor(setup), setup.bce, setup.told, setup.rows, setup.columns};
        RandomFrames random{20240611};
        for (int frame = 0; frame < frames; ++frame) {
            random.next(rig.screen);
            if (random.oneIn(40)) {
                // What a shell may leave: text, colours, a scroll region.
                rig.terminal.play("\x1b[2;3Hgarbage\x1b[41m\x1b[20;70Hmore\x1b[0m\x1b[3;10r");
                rig.builder.invalidate();
            }
            const CursorView cursor = random.cursor();
            const std::string out = rig.frame(cursor);
            ASSERT_TRUE(showsGrid(rig.terminal, rig.screen, rig.codes)) << "frame " << frame;
            ASSERT_TRUE(showsCursor(rig.terminal, cursor, rig.codes)) << "frame " << frame;
            ASSERT_EQ(out.find("$<"), std::string::npos) << "terminfo padding sent, frame " << frame;
        }
        if (setup.rows > Screen::rows || setup.columns > Screen::columns) {
            EXPECT_TRUE(leavesTheRestAlone(rig.terminal, setup.rows, setup.columns));
        }
    }
}

// ------------------------------------------------ the codes

// The plain ANSI forms are formatted directly, everything else by terminfo;
// both give what terminfo's own formatter gives.
TEST(ParameterCodes, FormatLikeTerminfo) {
    struct Case {
        const char* pattern;
        int first;
        int second;
    };
    const Case cases[] = {
        {"\x1b[%i%p1%d;%p2%dH", 0, 0},
        {"\x1b[%i%p1%d;%p2%dH", 24, 79},
        {"\x1b[%p1%dX", 70, 0},
        {"\x1b[%i%p1%dG", 9, 0},
        {"%p2%d%%%p1%d", 3, 12},
        {"\x1b[%p1%d q", 3, 0},
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 11, 0},
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 3, 0},
    };
    for (const Case c : cases) {
        EXPECT_EQ(ParameterCode{c.pattern}(c.first, c.second), terminfo::fill(c.pattern, c.first, c.second))
            << c.pattern;
    }
    const TerminalCodes codes = xtermCodes();
    EXPECT_EQ(codes.cursorTo[24][79], "\x1b[25;80H");
}

// From one attribute to the next only what differs, unless blink or the
// bold of an 8-colour terminal has to go, which only the reset does.
TEST(TerminfoCodes, AColourChangeSendsOnlyWhatDiffers) {
    struct Case {
        const char* type;
        int from;
        uint8_t to;
        const char* code;
    };
    const Case cases[] = {
        {"xterm-256color", 0x4E, 0x4F, "\x1b[97m"},
        {"xterm-256color", 0x4E, 0x1E, "\x1b[44m"},
        {"xterm-256color", 0x07, 0x1E, "\x1b[93m\x1b[44m"},
        {"xterm-256color", 0x1E, 0x9E, "\x1b[5m"},
        {"xterm-256color", 0x9E, 0x1E, "\x1b(B\x1b[m\x1b[93m\x1b[44m"},
        {"xterm-256color", -1, 0x07, "\x1b(B\x1b[m\x1b[37m\x1b[40m"},
        {"xterm", 0x47, 0x4F, "\x1b[1m"},
        {"xterm", 0x4F, 0x47, "\x1b(B\x1b[m\x1b[37m\x1b[41m"},
        {"xterm", 0x4F, 0x4E, "\x1b[33m"},
    };
    for (const Case c : cases) {
        EXPECT_EQ(terminalCodes(c.type).attributeChange(c.from, c.to), c.code) << c.type << " " << c.from;
    }
    EXPECT_EQ(xtermCodes().attributeChange(0x1E, 0x1F), "\x1b[97m");
    EXPECT_EQ(xtermCodes().attributeChange(0x9E, 0x1E), "\x1b[0;93;44m");
}

TEST(TerminfoCodes, PaddingIsLeftOutAndMissingShortcutsStayEmpty) {
    const TerminalCodes vt100 = terminalCodes("vt100");
    EXPECT_EQ(vt100.cursorTo[4][9], "\x1b[5;10H"); // terminfo has $<5> after it
    EXPECT_EQ(vt100.eraseToLineEnd, "\x1b[K");
    EXPECT_TRUE(vt100.insertLine.empty());
    EXPECT_TRUE(vt100.eraseCharacters.empty());
    EXPECT_FALSE(vt100.backColorErase);
    EXPECT_TRUE(terminalCodes("xterm-256color").backColorErase);
    EXPECT_FALSE(terminalCodes("screen").backColorErase);
}

} // namespace
