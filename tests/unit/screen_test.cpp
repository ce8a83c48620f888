// The text screen: attributes from colour numbers, argument checks, where
// each print operation puts its text and leaves the print position, and
// scrolling of the viewport above the bottom row.
#include <functional>
#include <string>

#include "fake_platform.h"

namespace {

std::string rowOf(const Screen& screen, uint8_t row) {
    std::string out;
    for (uint8_t column = 1; column <= Screen::columns; ++column)
        out += static_cast<char>(screen.cell(row, column).character);
    // In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased and the row reads as empty.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string rowsOf(const Screen& screen, uint8_t first, uint8_t last) {
    std::string out;
    // A blank row still adds its line end, so the expected text must have one "\n" for each row
    // asked for.
    for (uint8_t r = first; r <= last; ++r) out += rowOf(screen, r) + "\n";
    return out;
}

bool rowHasAttribute(const Screen& screen, uint8_t row, uint8_t attribute) {
    // Blank cells count too, so this also checks the colours of a row that shows no text.
    for (uint8_t c = 1; c <= Screen::columns; ++c)
        if (screen.cell(row, c).attribute != attribute) return false;
    return true;
}

bool sameScreen(const Screen& a, const Screen& b) {
    for (uint8_t r = 1; r <= Screen::rows; ++r)
        for (uint8_t c = 1; c <= Screen::columns; ++c)
            if (a.cell(r, c).character != b.cell(r, c).character || a.cell(r, c).attribute != b.cell(r, c).attribute)
                return false;
    // Cells alone would miss a changed print position or a changed current colour, which show only
    // at the next print.
    return a.position() == b.position() && a.attribute() == b.attribute();
}

// A text whose characters tell where they ended up: A..Z over and over.
std::string lettered(size_t length) {
    std::string out;
    // Rows of 80 do not divide evenly by 26, so a run-on piece does not start with A again:
    // character 80 is 'A' + 80 % 26, a C. A lost or doubled character at the row's end therefore
    // shows.
    for (size_t i = 0; i < length; ++i) out += static_cast<char>('A' + i % 26);
    return out;
}

// The length characters from a cell on, row after row.
std::string readFrom(const Screen& screen, Position at, size_t length) {
    std::string out;
    while (out.size() < length) {
        out += static_cast<char>(screen.cell(at.row, at.column).character);
        // The step to the next row comes before the next read, so column 81 is never read. With
        // length 0 no cell is read at all.
        if (++at.column > Screen::columns) at = Position{static_cast<uint8_t>(at.row + 1), 1};
    }
    return out;
}

class ScreenColors : public ConsoleTest {};

TEST_F(ScreenColors, AttributesFromColourNumbers) {
    struct Case {
        Arg foreground;
        Arg background;
        uint8_t attribute;
    };
    // One sequence: a colour left out keeps what the call before set.
    const Case steps[] = {
        {7, 0, 0x07},   {14, 4, 0x4E},      {14, omitted, 0x4E}, {9, omitted, 0x49},
        {31, 0, 0x8F},  {7, 12, 0x47},      {omitted, 1, 0x17},  {16, omitted, 0x90},
        {15, 15, 0x7F}, {omitted, 8, 0x0F}, {0, 7, 0x70},
    };
    EXPECT_EQ(console.screen().attribute(), 0x07);
    // The text colour gives the low four bits and, from 16 on, bit 7; the background gives bits 4
    // to 6, and its own fourth bit is dropped. So 31 on 0 is 0x80 + 0x0F = 0x8F, and 12 as a
    // background counts as 4. The steps depend on their order: 16 with no background gives 0x90
    // because the step before set background 1.
    for (const Case& step : steps) {
        console.setColors(step.foreground, step.background);
        EXPECT_EQ(console.screen().attribute(), step.attribute)
            << step.foreground.value << " on " << step.background.value;
    }
}

TEST_F(ScreenColors, NewColoursPaintOnlyWhatComesAfter) {
    console.setColors(14, 4);
    // Clearing fills all 25 rows with the current colours, the bottom row included.
    console.clearScreen();
    EXPECT_TRUE(rowsHaveAttribute(1, 25, 0x4E));
    EXPECT_EQ(rows(1, 25), std::string(25, '\n'));
    EXPECT_EQ(position(), (Position{1, 1}));

    console.printText("red");
    console.setColors(7, 0);
    console.printText("grey");
    EXPECT_EQ(console.screen().cell(1, 3).attribute, 0x4E);
    EXPECT_EQ(console.screen().cell(1, 4).attribute, 0x07);
    // "redgrey" ends in column 7; the cell behind it was not printed on and keeps the colours of
    // the clearing.
    EXPECT_EQ(console.screen().cell(1, 8).attribute, 0x4E);
    EXPECT_EQ(trimmedRow(1), "redgrey");
}

TEST_F(ScreenColors, BadArgumentsFailAndLeaveTheScreenAlone) {
    struct Case {
        const char* call;
        // The charText cases need no console, but share the signature so that one loop can run
        // them all.
        std::function<void(Console&)> body;
    };
    const Case cases[] = {
        {"setColors(32)", [](Console& c) { c.setColors(32); }},
        {"setColors(7, 16)", [](Console& c) { c.setColors(7, 16); }},
        {"setColors(-1)", [](Console& c) { c.setColors(-1); }},
        {"setColors(, -1)", [](Console& c) { c.setColors(omitted, -1); }},
        {"setColors()", [](Console& c) { c.setColors(omitted, omitted); }},
        {"moveCursor(0, 1)", [](Console& c) { c.moveCursor(0, 1); }},
        {"moveCursor(26, 1)", [](Console& c) { c.moveCursor(26, 1); }},
        {"moveCursor(1, 0)", [](Console& c) { c.moveCursor(1, 0); }},
        {"moveCursor(1, 81)", [](Console& c) { c.moveCursor(1, 81); }},
        {"moveCursor(-1)", [](Console& c) { c.moveCursor(-1); }},
        {"moveCursor(, 65536)", [](Console& c) { c.moveCursor(omitted, 65536); }},
        {"charText(256)", [](Console&) { charText(256); }},
        {"charText(-1)", [](Console&) { charText(-1); }},
    };
    process.stdoutRedirected = true; // the report stays off the screen
    console.setColors(14, 4);
    console.clearScreen();
    // Text and position away from the top left corner, so that a call which clears or moves
    // something by mistake is noticed.
    console.moveCursor(5, 9);
    console.printText("here");
    const Screen before = console.screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Emptied for each case, so that the report compared below is the one this call wrote.
        process.standardOutput.clear();
        EXPECT_EQ(exitCodeOf([&] { c.body(console); }), 1);
        // The first 25 characters are the line break and the message up to the "i"; what follows
        // is not compared.
        EXPECT_EQ(process.standardOutput.substr(0, 25), "\r\nIllegal function call i");
        // A call with one good and one bad argument must not apply the good half: moveCursor(1,
        // 81) may not go to row 1, nor setColors(7, 16) take the 7.
        EXPECT_TRUE(sameScreen(console.screen(), before));
    }
}

TEST_F(ScreenColors, EdgesOfTheRangesAreAccepted) {
    console.setColors(31, 15);
    console.setColors(0, 0);
    console.moveCursor(25, 80);
    EXPECT_EQ(position(), (Position{25, 80}));
    // A column left out stays as it was, here 80; the next call does the same for the row.
    console.moveCursor(1);
    EXPECT_EQ(position(), (Position{1, 80}));
    console.moveCursor(omitted, 1);
    EXPECT_EQ(position(), (Position{1, 1}));
    // The text holds one character of code 0, so the expected string is built by length; a plain
    // "\0" literal would make an empty one.
    EXPECT_EQ(str(charText(0)), std::string(1, '\0'));
    EXPECT_EQ(str(charText(255)), "\xFF");
}

TEST_F(ScreenColors, MoveCursorReplacesThePendingColumn) {
    console.printText(text(std::string(80, '-')));
    // Column 81 means that the row is full and the move to the next row is still to come. It
    // happens only when something more is printed.
    EXPECT_EQ(position(), (Position{1, 81}));
    // The row left out is still 1, not 2, so the "!" replaces the last dash instead of opening a
    // new row.
    console.moveCursor(omitted, 80);
    console.printText("!");
    EXPECT_EQ(trimmedRow(1), std::string(79, '-') + "!");
    EXPECT_EQ(trimmedRow(2), "");
}

// They differ in where they leave the position: line at the start of a following row, text right
// behind its last character, zoned at the next zone.
enum class Print { line, text, zoned };

struct Placement {
    const char* what;
    Position from;
    Print print;
    size_t length;
    Position textAt; // where the first character lands
    Position after;
};

// Found by GoogleTest through the argument's type, so a failing case is shown by its description
// and not by its bytes.
void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.what; }

class PrintPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(PrintPlacement, TextLandsAndPositionFollows) {
    const Placement& p = GetParam();
    Screen screen;
    screen.clearScreen();
    // setPosition accepts the pending column 81, which moveCursor refuses as an argument.
    screen.setPosition(p.from);
    const Text printed = text(lettered(p.length));
    switch (p.print) {
    case Print::line: screen.printLine(printed); break;
    case Print::text: screen.printText(printed); break;
    case Print::zoned: screen.printZoned(printed); break;
    }
    EXPECT_EQ(readFrom(screen, p.textAt, p.length), lettered(p.length));
    // A text that does not fit behind the position moves down whole, so nothing of it may be left
    // in the row it started from.
    if (p.textAt.row != p.from.row) {
        EXPECT_EQ(rowOf(screen, p.from.row), "");
    }
    EXPECT_EQ(screen.position(), p.after);
}

// A text moves down when it would pass column 80, unless it starts in column 1: 40 characters from
// column 45 would end in 84 and move, 36 end in 80 and stay, and 92 from column 1 run on as 80 +
// 12. Zones start in columns 1, 15, 29, 43 and 57. Zoned text goes on to the next start behind the
// position, with at least one blank: 14 characters leave column 15, itself a start, so the pad
// runs to 29. From 57 on the next zone is column 1 of the next row.
const Placement placements[] = {
    {"line of 80 fills one row", {7, 1}, Print::line, 80, {7, 1}, {8, 1}},
    {"line of 92 runs on", {1, 1}, Print::line, 92, {1, 1}, {3, 1}},
    {"line of 40 at column 45 moves down", {1, 45}, Print::line, 40, {2, 1}, {3, 1}},
    {"line of 36 at column 45 just fits", {1, 45}, Print::line, 36, {1, 45}, {2, 1}},
    {"text filling the row is pending", {4, 71}, Print::text, 10, {4, 71}, {4, 81}},
    {"text at the pending column", {4, 81}, Print::text, 1, {5, 1}, {5, 2}},
    {"long text from column 5", {1, 5}, Print::text, 100, {2, 1}, {3, 21}},
    {"empty line at column 1", {3, 1}, Print::line, 0, {3, 1}, {4, 1}},
    {"empty line at the pending column", {3, 81}, Print::line, 0, {3, 1}, {4, 1}},
    {"empty text at the pending column", {3, 81}, Print::text, 0, {3, 1}, {3, 81}},
    {"zoned 1 from column 1", {1, 1}, Print::zoned, 1, {1, 1}, {1, 15}},
    {"zoned 14 from column 1", {1, 1}, Print::zoned, 14, {1, 1}, {1, 29}},
    {"zoned 15 from column 1", {1, 1}, Print::zoned, 15, {1, 1}, {1, 29}},
    {"zoned 28 from column 1", {1, 1}, Print::zoned, 28, {1, 1}, {1, 43}},
    {"zoned 42 from column 1", {1, 1}, Print::zoned, 42, {1, 1}, {1, 57}},
    {"zoned ending in column 55", {1, 1}, Print::zoned, 55, {1, 1}, {1, 57}},
    {"zoned ending in column 56", {1, 1}, Print::zoned, 56, {1, 1}, {2, 1}},
    {"zoned ending in column 80", {1, 1}, Print::zoned, 80, {1, 1}, {2, 1}},
    {"zoned empty at column 57", {1, 57}, Print::zoned, 0, {1, 57}, {2, 1}},
    {"zoned from column 30", {1, 30}, Print::zoned, 3, {1, 30}, {1, 43}},
    {"line on the bottom row", {25, 1}, Print::line, 5, {25, 1}, {24, 1}},
};

INSTANTIATE_TEST_SUITE_P(Rows, PrintPlacement, ::testing::ValuesIn(placements));

TEST(ScreenPrint, TheFileLineMovesItsLastPieceDown) {
    Screen screen;
    screen.clearScreen();
    const std::string name = "C:\\GAMES\\DOOM2\\SAVED\\TOURNEY\\DM.RSP"; // 35 characters
    // The sums below rest on this length: 9 + 35 = 44 characters put the position in column 45.
    ASSERT_EQ(name.size(), 35u);
    screen.printText("The file ");
    screen.printText(text(name));
    EXPECT_EQ(screen.position(), (Position{1, 45}));
    // 40 characters from column 45 would end in column 84, so the whole piece goes to row 2 and
    // keeps its leading blank.
    screen.printLine(" had been created with these parameters:");
    EXPECT_EQ(rowsOf(screen, 1, 3), "The file " + name +
                                        "\n"
                                        " had been created with these parameters:\n"
                                        "\n");
    EXPECT_EQ(screen.position(), (Position{3, 1}));
}

TEST(ScreenPrint, ZonedTextThenTheNameInTheThirdZone) {
    Screen screen;
    screen.clearScreen();
    screen.setColors(14, 4);
    screen.printZoned("Got it. Added ");
    screen.printLine("E1.WAD");
    // The text has 14 characters with its own blank, which leaves column 15. The pad adds 14 more
    // up to column 29, so 15 blanks stand before the name.
    EXPECT_EQ(rowsOf(screen, 1, 2), "Got it. Added" + std::string(15, ' ') + "E1.WAD\n\n");
    EXPECT_EQ(screen.cell(1, 29).character, 'E');
    EXPECT_EQ(screen.cell(1, 34).character, 'D');
    // The pad is written, in the current colours, not skipped over.
    EXPECT_EQ(screen.cell(1, 20).attribute, 0x4E);
    EXPECT_EQ(screen.position(), (Position{2, 1}));
}

TEST(ScreenPrint, ALineOfEightyLeavesNoBlankRow) {
    Screen screen;
    screen.clearScreen();
    // After 80 characters the move to row 2 is pending, and the line end only completes it; moving
    // once for each would leave row 2 blank.
    screen.printLine(text(std::string(80, 'a')));
    screen.printLine("b");
    EXPECT_EQ(rowsOf(screen, 1, 3), std::string(80, 'a') + "\nb\n\n");
}

TEST(ScreenPrint, CharacterTwoIsAGlyph) {
    Screen screen;
    screen.clearScreen();
    screen.printLine(charText(2));
    // The code is stored in the cell as it is and takes up one column, not acted on as a control
    // character.
    EXPECT_EQ(screen.cell(1, 1).character, 2);
    EXPECT_EQ(screen.position(), (Position{2, 1}));
    EXPECT_EQ(rowOf(screen, 1), "\x02");
}

class ScreenScroll : public ::testing::Test {
protected:
    // Rows 1 to 23 numbered, the print position at row 24, and a bottom row.
    ScreenScroll() {
        screen.clearScreen();
        // The bottom row is reached only by moving there, as printed lines stop at row 24. It is
        // written with printText, since a line end there would move the position away.
        screen.moveCursor(25, 1);
        screen.printText("bottom");
        screen.moveCursor(1, 1);
        // 23 lines fill rows 1 to 23 and leave the position in row 24 without scrolling; the next
        // line end there scrolls.
        for (int r = 1; r <= 23; ++r) screen.printLine(text("row " + std::to_string(r)));
    }
    Screen screen;
};

TEST_F(ScreenScroll, ALineOnRow24ScrollsTheViewportOnly) {
    screen.setColors(14, 4);
    // The text lands in row 24 first, then its line end moves rows 2 to 24 up by one, so it is
    // found in row 23.
    screen.printLine("row 24");
    EXPECT_EQ(rowOf(screen, 1), "row 2");
    EXPECT_EQ(rowOf(screen, 22), "row 23");
    EXPECT_EQ(rowOf(screen, 23), "row 24");
    EXPECT_EQ(rowOf(screen, 24), "");
    // The row that comes in at the foot takes the current colours, not those of the rows above.
    EXPECT_TRUE(rowHasAttribute(screen, 24, 0x4E));
    EXPECT_EQ(rowOf(screen, 25), "bottom");
    EXPECT_TRUE(rowHasAttribute(screen, 25, 0x07));
    EXPECT_EQ(screen.position(), (Position{24, 1}));
}

TEST_F(ScreenScroll, ALongTextRunsOnPastTheFoot) {
    screen.printText(text(lettered(100)));
    // Just one scroll: 80 of the 100 characters fill row 24 and move up to row 23, and the other
    // 20 follow in row 24, which leaves column 21.
    EXPECT_EQ(rowOf(screen, 22), "row 23");
    EXPECT_EQ(rowOf(screen, 23), lettered(80));
    EXPECT_EQ(rowOf(screen, 24), lettered(100).substr(80));
    EXPECT_EQ(rowOf(screen, 25), "bottom");
    EXPECT_EQ(screen.position(), (Position{24, 21}));
}

TEST_F(ScreenScroll, ResyncTakesTheCursorAndLeavesTheBottomRow) {
    // A cursor within rows 1 to 24 is taken over as it is, and nothing scrolls.
    screen.resyncPosition(Position{10, 5});
    EXPECT_EQ(screen.position(), (Position{10, 5}));
    EXPECT_EQ(rowOf(screen, 1), "row 1");

    // Row 25 is no place for the print position, so the viewport scrolls by one and printing goes
    // on at the start of row 24; column 7 is dropped.
    screen.resyncPosition(Position{25, 7});
    EXPECT_EQ(screen.position(), (Position{24, 1}));
    EXPECT_EQ(rowOf(screen, 1), "row 2");
    EXPECT_EQ(rowOf(screen, 24), "");
    EXPECT_EQ(rowOf(screen, 25), "bottom");
}

} // namespace
