// Real programs run through the pseudo-terminal runner: where their output
// lands in the screen, its colours and characters, the keys they get, how
// they end, and the shipped interpreter end to end. The command's screen
// is held against libvterm's own screen layer fed the same bytes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/command/command_runner_posix.h"
#include "platform/posix/command/command_screen_posix.h"
#include "platform/posix/terminal/key_decoder.h"
#include "tests/common/reference_pc_cells.h"
#include "tests/common/reference_screen.h"
#include "tests/unit/command_run_fixture.h"

namespace {

using command_run::describe;
using command_run::keysOf;
using command_run::rowOf;
using command_run::screenShows;
using command_run::text;

// Counts frames and keeps the rows sent to the scrollback; onPresent may
// act on what a frame shows, as a user does.
class RecordingDisplay final : public Display, public Scrollback {
public:
    // Trailing blanks are cut so that a test can compare rows as plain text. A row of blanks finds
    // no other character: npos + 1 wraps to 0 and the row is kept as an empty string, so it still
    // counts as a row.
    void scrollOff(const GridRow* rows, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            std::string text;
            for (const Cell& cell : rows[i].cells) text += static_cast<char>(cell.character);
            scrolledOff.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
    }
    void present(const Screen& screen, CursorView cursor) override {
        // The count and the cursor are recorded before onPresent runs, so a callback that looks at
        // them sees the frame it was called for.
        ++presents;
        lastCursor = cursor;
        if (onPresent) onPresent(screen);
    }
    void beep() override { ++beeps; }

    int presents = 0;
    int beeps = 0;
    CursorView lastCursor{};
    std::function<void(const Screen&)> onPresent;
    std::vector<std::string> scrolledOff;
};

// Character and attribute must both agree: a blank in the wrong colours counts as a different
// cell.
bool sameCell(const Cell& a, const Cell& b) { return a.character == b.character && a.attribute == b.attribute; }

// With WNOHANG, waitpid gives 0 for a child still running and a process id for one that ended but
// was not reaped. Failure with ECHILD means the process has no children at all, so true shows that
// the runner has both ended and reaped its command.
bool noChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

class CommandRunnerTest : public ::testing::Test {
protected:
    CommandRunnerTest() {
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/portalix-runner-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~CommandRunnerTest() override { std::filesystem::remove_all(folder_); }

    std::string writeFile(const std::string& name, const std::string& content, mode_t mode) {
        const std::string path = folder_ + "/" + name;
        // The stream is a temporary, closed at the end of this statement. The content is therefore
        // on file, with no writer left, before the mode is set and the file is run; the system may
        // refuse to execute a file still open for writing. chmod then gives the exact mode,
        // whatever the umask left.
        std::ofstream(path) << content;
        chmod(path.c_str(), mode);
        return path;
    }
    // An interpreter made of a shell script.
    std::string script(const std::string& body) {
        // The name is the same on each call, so a new script replaces the previous one in the
        // test's folder. Run one before making the next.
        return writeFile("interpreter.sh", "#!/bin/sh\n" + body + "\n", 0755);
    }
    CommandStart run(const std::string& interpreter, const std::string& tail = "",
                     const std::vector<KeyPress>& typed = {}) {
        return runWith(runner, interpreter, tail, typed);
    }
    // unread holds the keys the command gave back.
    CommandStart runWith(PosixCommandRunner& with, const std::string& interpreter, const std::string& tail,
                         const std::vector<KeyPress>& typed) {
        // The keys go in and come back through the same object: filled here with what was typed
        // ahead, and holding after the run what the command left. The typed list must fit in the
        // room entries has.
        CommandKeys keys;
        for (const KeyPress& key : typed) keys.entries[keys.count++] = key;
        // The screen and cursor are also passed in and changed in place, so a test that runs
        // several commands must reset them between runs or the next output continues where the
        // last one stopped.
        const CommandStart start = with.run(text(interpreter), text(tail), screen, cursor, keys);
        unread.assign(keys.entries, keys.entries + keys.count);
        return start;
    }
    // A yellow-on-red menu screen with a title, as Portalix leaves it.
    void drawMenu() {
        // Foreground 14 on background 4 gives the attribute 4 * 16 + 14 = 0x4E, the value the
        // tests below look for as the start colours. The two lines land in rows 1 and 2. The
        // fixture's own cursor is not moved, so tests set it themselves.
        screen.setColors(14, 4);
        screen.clearScreen();
        screen.printLine("MAIN MENU");
        screen.printLine("1) Launch");
    }

    std::string folder_;
    RecordingDisplay display;
    int terminalFd = -1;
    // Members are initialised in the order they are declared, so display and terminalFd must stay
    // above the runner built from them. The display is passed twice, as the target of frames and
    // as the scrollback. With the descriptor at -1 there is no live key source; tests that type
    // during a run make their own runner on a pipe.
    PosixCommandRunner runner{display, terminalFd, -1, &display};
    Screen screen{};
    Position cursor{};
    std::vector<KeyPress> unread;
};

TEST_F(CommandRunnerTest, OutputLandsAtTheCursorInTheStartColoursAndKeepsTheRest) {
    drawMenu();
    const Screen before = screen;
    // From row 5, column 3, "AB" fills columns 3 and 4, the line end goes to row 6, column 1, and
    // "C" leaves the cursor in column 2.
    cursor = Position{5, 3};
    ASSERT_EQ(run(script("printf 'AB\\r\\nC'")), CommandStart::started);

    EXPECT_EQ(rowOf(screen, 5), "  AB");
    EXPECT_EQ(rowOf(screen, 6), "C");
    EXPECT_EQ(screen.cell(5, 3).attribute, 0x4E);
    EXPECT_EQ(cursor.row, 6);
    EXPECT_EQ(cursor.column, 2);
    // Counting the differences over the whole screen shows more than looking at the written cells:
    // the total is 3 for A, B and C, so neither the menu nor the blanks around the output may be
    // repainted in another colour.
    int changed = 0;
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            if (!sameCell(screen.cell(row, column), before.cell(row, column))) ++changed;
        }
    }
    EXPECT_EQ(changed, 3);
    EXPECT_GE(display.presents, 1);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(CommandRunnerTest, TheTailBecomesTheSwitchAndTheTextAsOneArgument) {
    // The script prints its argument count and the first two arguments, so the row shows how the
    // tail was split. The pattern *.WAD must arrive unexpanded.
    const std::string interpreter = script("printf '%s|%s|%s' \"$#\" \"$1\" \"$2\"");
    struct Case {
        const char* tail;
        const char* shown;
    };
    // An empty tail gives no arguments at all, hence "0||". In the last case one blank after /C is
    // taken as the separator and the second stays in the text. rowOf drops blanks at the end of a
    // row, so the tail's final blank does not show in the result.
    for (const Case& c : {Case{"/C DIR /P *.WAD", "2|/C|DIR /P *.WAD"}, Case{"", "0||"},
                          Case{"/C  two  blanks ", "2|/C| two  blanks"}}) {
        screen.clearScreen();
        cursor = Position{1, 1};
        ASSERT_EQ(run(interpreter, c.tail), CommandStart::started);
        EXPECT_EQ(rowOf(screen, 1), c.shown) << c.tail;
    }
}

TEST_F(CommandRunnerTest, TerminalColoursBecomePcAttributes) {
    struct Case {
        const char* sequence;
        uint8_t attribute;
    };
    // The low four bits are the foreground, the next three the background and the top bit
    // blinking. Terminals and the PC number colours differently: terminal blue 4 is PC 1 and
    // terminal yellow 3 is PC 6, so "34;43" becomes 6 * 16 + 1 = 0x61. Bold adds 8 to the
    // foreground, so bold blue is 0x09.
    const Case cases[] = {
        {"", 0x07},                       // the start colours
        {"\\033[31m", 0x04},              // red
        {"\\033[34;43m", 0x61},           // blue on yellow, shown as brown
        {"\\033[1;34m", 0x09},            // bold blue is light blue
        {"\\033[96m", 0x0B},              // bright cyan
        {"\\033[7m", 0x70},               // reverse
        {"\\033[5;32m", 0x82},            // blinking green
        {"\\033[38;2;255;255;80m", 0x0E}, // RGB, nearest is yellow
        {"\\033[38;5;203m", 0x0C},        // 256 colours, nearest is light red
    };
    for (const Case& c : cases) {
        screen.clearScreen();
        cursor = Position{1, 1};
        // The doubled backslashes leave the escapes for the shell's printf to decode. No reset
        // follows the sequence, so the X is written with the colours it set.
        run(script(std::string("printf '") + c.sequence + "X'"));
        EXPECT_EQ(screen.cell(1, 1).character, 'X') << c.sequence;
        EXPECT_EQ(screen.cell(1, 1).attribute, c.attribute) << c.sequence;
    }
}

TEST_F(CommandRunnerTest, UnicodeOutputBecomesCodePage437) {
    cursor = Position{1, 1};
    // e acute, the smiling face, a full block, a house, and a CJK character.
    run(script("printf '\\303\\251\\342\\230\\272\\342\\226\\210\\342\\214\\202\\344\\270\\255'"));
    EXPECT_EQ(screen.cell(1, 1).character, 0x82);
    EXPECT_EQ(screen.cell(1, 2).character, 0x01);
    EXPECT_EQ(screen.cell(1, 3).character, 0xDB);
    EXPECT_EQ(screen.cell(1, 4).character, 0x7F);
    EXPECT_EQ(screen.cell(1, 5).character, '?');
}

// Scrolling passes every cell through the emulator: each must come back
// with its own character and attribute.
TEST_F(CommandRunnerTest, ScrollingMovesAll25RowsKeepingCharactersAndColours) {
    drawMenu();
    for (int code = 0; code < 80; ++code) {
        // Columns 1 to 80 get 80 different characters, with attributes that run through blinking
        // and bright values: column 2 holds character 3 in 0x07, and column 80 holds 237 in 79 * 7
        // modulo 256 = 0x29. Codes below 32 are glyphs here, so they must not be acted on as
        // control characters on their way through the emulator.
        screen.cellAt(2, static_cast<uint8_t>(code + 1)) =
            Cell{static_cast<uint8_t>(code == 0 ? 255 : code * 3), static_cast<uint8_t>(code * 7)};
    }
    screen.cellAt(25, 1) = Cell{'Z', 0x1F};
    const Screen before = screen;
    // The cursor stands on the bottom row, so one newline scrolls the screen by one row. The
    // terminal adds a carriage return to it, which is why the cursor ends in column 1 although it
    // began in column 2.
    cursor = Position{25, 2};
    run(script("printf '\\n'"));

    for (uint8_t column = 1; column <= Screen::columns; ++column) {
        EXPECT_TRUE(sameCell(screen.cell(1, column), before.cell(2, column))) << int(column);
    }
    EXPECT_TRUE(sameCell(screen.cell(24, 1), Cell{'Z', 0x1F}));
    EXPECT_EQ(rowOf(screen, 25), "");
    // The row that scrolls in takes the start colours 0x4E, not the 0x1F of the cell that stood
    // here before.
    EXPECT_EQ(screen.cell(25, 1).attribute, 0x4E);
    EXPECT_EQ(cursor.row, 25);
    EXPECT_EQ(cursor.column, 1);
}

TEST_F(CommandRunnerTest, OutputMayEndOnTheBottomRow) {
    drawMenu();
    cursor = Position{24, 1};
    // There is no line end after the last word, so nothing may scroll: row 1 keeps the title, and
    // six letters leave the cursor in column 7.
    run(script("printf 'row 24\\r\\nbottom'"));
    EXPECT_EQ(rowOf(screen, 1), "MAIN MENU");
    EXPECT_EQ(rowOf(screen, 24), "row 24");
    EXPECT_EQ(rowOf(screen, 25), "bottom");
    EXPECT_EQ(cursor.row, 25);
    EXPECT_EQ(cursor.column, 7);
}

TEST_F(CommandRunnerTest, TheCursorAfterTheLastColumnStaysOnIt) {
    // Six letters from column 75 fill columns 75 to 80 exactly. The next column would be 81, which
    // the screen does not have, so the position reported is 80 and the line does not wrap until
    // something more is written.
    cursor = Position{3, 75};
    run(script("printf 'ABCDEF'"));
    EXPECT_EQ(rowOf(screen, 3), std::string(74, ' ') + "ABCDEF");
    EXPECT_EQ(cursor.row, 3);
    EXPECT_EQ(cursor.column, 80);
}

TEST_F(CommandRunnerTest, KeysTypedAheadAreReadFirstAndEchoed) {
    cursor = Position{1, 1};
    // Two lines are typed ahead: h and an accented e, then the Up key, each ended by Enter. The Up
    // key has character code 0 and is known by its scan code; the command gets it as the three
    // bytes Esc [ A.
    const std::vector<KeyPress> typed = {{'h', 0x23}, {0x82, 0}, {13, 0x1C}, {0, scan::up}, {13, 0x1C}};
    run(script("read first; read second; printf '[%s]' \"$first\"; "
               "printf '%s' \"$second\" | od -An -tx1 | tr -d ' \\n'"),
        "", typed);
    EXPECT_EQ(rowOf(screen, 1), "h\x82");
    // The terminal echoes the Esc byte as ^[, so the key shows as four characters, while the
    // hexadecimal dump in the next row shows the three bytes the command really read.
    EXPECT_EQ(rowOf(screen, 2), "^[[A");
    EXPECT_EQ(rowOf(screen, 3), "[h\x82]1b5b41");
}

TEST_F(CommandRunnerTest, KeysTheCommandDidNotReadComeBackAsTheyWereTyped) {
    struct Case {
        const char* name;
        const char* command;
        std::string typed;
        std::string back;
    };
    // The last two columns are terminal bytes, decoded by keysOf before they are compared. The
    // first case ends in a lone Esc, which must come back as a key too. In the raw case dd takes
    // one byte, "a", and leaves "b" and Enter. In the last case the terminal has already rubbed
    // out the f, so the corrected line comes back. Its literal is split because the d would
    // otherwise be read as part of the hexadecimal escape.
    const Case cases[] = {
        {"nothing read", "true", "my\r\x1b[A\xc3\xa9\x1bOPx\x1b", "my\r\x1b[A\xc3\xa9\x1bOPx\x1b"},
        {"a line read", "read line", "ab\rcd\re", "cd\re"},
        {"one key read raw", "stty -icanon min 1; dd bs=1 count=1 2>/dev/null", "ab\r", "b\r"},
        {"the line's own editing", "true",
         "mywaf\x7f"
         "d\r",
         "mywad\r"},
    };
    for (const Case& c : cases) {
        cursor = Position{1, 1};
        ASSERT_EQ(run(script(c.command), "", keysOf(c.typed)), CommandStart::started) << c.name;
        EXPECT_EQ(describe(unread), describe(keysOf(c.back))) << c.name;
    }
}

// The emulator's answers share the command's input with the keys; those
// it leaves unread are no keys of ours (a cursor report from row 1 would
// read as Ctrl-F3, a settings answer as Alt-P and text).
TEST_F(CommandRunnerTest, AnswersTheCommandLeftUnreadAreNoKeys) {
    for (const char* request : {"\\033P$q\"p\\033\\\\", "\\033P$qm\\033\\\\", "\\033P$qr\\033\\\\",
                                "\\033[1;5H\\033[6n", "\\033[c", "\\033[?25$p"}) {
        // The command sends its request and ends without reading, so both the answer and the typed
        // "x" and Enter are still waiting in its input. The answer has to be taken out without
        // losing either key.
        cursor = Position{1, 1};
        ASSERT_EQ(run(script(std::string("printf '") + request + "'"), "", keysOf("x\r")), CommandStart::started)
            << request;
        EXPECT_EQ(describe(unread), describe(keysOf("x\r"))) << request;
    }
}

TEST_F(CommandRunnerTest, KeysFromTheTerminalReachTheRunningCommandAndTheRestComesBack) {
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    PosixCommandRunner liveRunner{display, keys[0]};
    bool answered = false;
    // Frames that show "ready" may come more than once, so the flag stops the bytes from being
    // written again. They go in only after the command has printed its prompt, and the 7 bytes are
    // "go", Enter and "late".
    display.onPresent = [&](const Screen& shown) {
        if (!answered && screenShows(shown, "ready")) {
            answered = write(keys[1], "go\rlate", 7) == 7;
        }
    };
    cursor = Position{1, 1};
    const std::string interpreter = script("printf ready; read answer; printf '<%s>' \"$answer\"");
    runWith(liveRunner, interpreter, "", keysOf("1"));
    close(keys[0]);
    close(keys[1]);
    EXPECT_TRUE(answered);
    // The key typed ahead is echoed before the prompt and "go" after it, which gives "1readygo".
    // Enter moves to row 2, where "late" is echoed before the command prints the line it read,
    // "1go". The word "late" has no Enter after it and is never read.
    EXPECT_EQ(rowOf(screen, 1), "1readygo");
    EXPECT_EQ(rowOf(screen, 2), "late<1go>");
    EXPECT_EQ(describe(unread), describe(keysOf("late")));
}

TEST_F(CommandRunnerTest, AnInterpreterThatCannotRunIsNotStarted) {
    drawMenu();
    const Screen before = screen;
    const std::string missing = folder_ + "/NOSUCH.COM";
    const std::string notExecutable = writeFile("plain.com", "#!/bin/sh\n", 0644);
    const std::string notAProgram = writeFile("text.com", "no program here\n", 0755);
    // Four different reasons why a start fails: no such file, no execute permission, an executable
    // file in no format the system can run, and a folder. After each one the child must have been
    // reaped and the cursor left alone, and no frame may have been shown.
    for (const std::string& interpreter : {missing, notExecutable, notAProgram, folder_}) {
        cursor = Position{3, 1};
        EXPECT_EQ(run(interpreter, "/C DIR"), CommandStart::cannotStart) << interpreter;
        EXPECT_TRUE(noChildLeft());
        EXPECT_EQ(cursor.row, 3);
    }
    EXPECT_EQ(rowOf(screen, 1), rowOf(before, 1));
    EXPECT_EQ(display.presents, 0);
}

TEST_F(CommandRunnerTest, ACommandKilledBySignalHasReturned) {
    cursor = Position{1, 1};
    // The shell prints first and then kills itself, so the text is already in the terminal when it
    // dies. The runner must still read that output, and must count death by a signal as a normal
    // end of a command that was started.
    EXPECT_EQ(run(script("printf gone; kill -9 $$")), CommandStart::started);
    EXPECT_EQ(rowOf(screen, 1), "gone");
    EXPECT_TRUE(noChildLeft());
}

// The command has ended when the interpreter has, even while something it
// left behind still holds the terminal.
TEST_F(CommandRunnerTest, TheRunEndsWithTheInterpreterNotWithItsLeftovers) {
    const auto start = std::chrono::steady_clock::now();
    // The background sleep keeps the terminal open, so waiting for the terminal to close would
    // take ten seconds. The limit of five tells that apart from ending with the interpreter.
    run(script("sleep 10 & printf done"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(screenShows(screen, "done"));
}

TEST_F(CommandRunnerTest, AFloodOfOutputIsShownInFewFrames) {
    const auto start = std::chrono::steady_clock::now();
    run(script("seq 1 30000 | sed 's/^/line /'"));
    const auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The newline after the last line moves the cursor to row 25, so the last text stands in row
    // 24.
    EXPECT_EQ(rowOf(screen, 24), "line 30000");
    // The number of frames is bound by the time taken, not by the amount of output. The 2 leaves
    // room for a frame at either end of the run, beyond the whole intervals counted.
    EXPECT_LE(display.presents, elapsed_ms / PosixCommandRunner::frameInterval_ms + 2);
    EXPECT_EQ(display.lastCursor.shape, CursorShape::underline);
}

// Rows scrolled off the top reach the scrollback in order and once each;
// in a flood some may be left out, but never the last 1,024 above the screen.
TEST_F(CommandRunnerTest, RowsScrolledOffReachTheScrollbackInOrderEndingAboveTheScreen) {
    for (const int count : {60, 3000, 300000}) {
        display.scrolledOff.clear();
        screen.clearScreen();
        cursor = Position{1, 1};
        run(script("seq 1 " + std::to_string(count)));
        ASSERT_EQ(rowOf(screen, 24), std::to_string(count));
        const std::vector<std::string>& rows = display.scrolledOff;
        ASSERT_FALSE(rows.empty());
        // The numbers make gaps visible: the last row handed to the scrollback must be the one
        // just before the row at the top of the screen, so nothing is lost or repeated where the
        // two meet.
        EXPECT_EQ(std::stol(rows.back()) + 1, std::stol(rowOf(screen, 1))) << count;
        for (size_t i = 1; i < rows.size(); ++i) {
            ASSERT_LT(std::stol(rows[i - 1]), std::stol(rows[i])) << count << " at " << i;
            // This holds when rows i - 1 and i are both among the last keptRowCount rows, where
            // neighbours must follow each other without a gap. Further back it is enough that the
            // numbers rise.
            if (rows.size() - i < CommandScreen::keptRowCount) {
                ASSERT_EQ(std::stol(rows[i - 1]) + 1, std::stol(rows[i])) << count << " at " << i;
            }
        }
        if (count == 60) EXPECT_EQ(rows.size(), 36u);
        else EXPECT_GE(rows.size(), CommandScreen::keptRowCount);
    }
}

TEST_F(CommandRunnerTest, BellsAndAHiddenCursorReachTheDisplay) {
    // Nothing shows the cursor again before the command ends, so the last frame must still have it
    // hidden.
    run(script("printf '\\007\\033[?25l'"));
    EXPECT_EQ(display.beeps, 1);
    EXPECT_EQ(display.lastCursor.shape, CursorShape::hidden);
}

// ------------------------------------------------ the command's screen

// The rows scrolled off, as many as the model keeps, are the reference's.
void expectSameScrolledOff(CommandScreen& model, const ReferenceScreen& reference, uint8_t startAttribute,
                           const std::string& label) {
    // The totals count rows since the start, including those no longer held, and must agree before
    // rows can be matched by number.
    ASSERT_EQ(model.scrolledOff(), reference.scrolledOff()) << label;
    const std::deque<ReferenceScreen::Row>& theirs = reference.rowsScrolledOff();
    const uint64_t kept = std::min<uint64_t>(theirs.size(), CommandScreen::keptRowCount);
    // Rows are asked for by their number since the start. If 1,500 have scrolled off and 1,024 are
    // kept, the first asked for is number 476, and it is matched with the 1,024th from the end of
    // the reference's rows.
    const uint64_t first = reference.scrolledOff() - kept;
    std::vector<GridRow> rows(kept);
    model.rowsScrolledOff(first, static_cast<uint32_t>(kept), rows.data());
    for (uint64_t n = 0; n < kept; ++n) {
        const ReferenceScreen::Row& expected = theirs[theirs.size() - kept + n];
        for (int column = 0; column < Screen::columns; ++column) {
            if (sameCell(rows[n].cells[column], pcCellOf(expected[column], startAttribute))) continue;
            // One difference ends the comparison, since a shifted row would otherwise fail at
            // nearly every cell after it.
            ADD_FAILURE() << label << ": scrolled-off row " << first + n << " differs at column " << column + 1;
            return;
        }
    }
}

// A random stream: of every `picks` tokens, `sequencePicks` are one of the
// sequences, one a cursor move (off the screen too), one colours (bright
// ones too), and the rest a run of one printable character, a line each
// when runs end lines. It is fed in pieces of random sizes.
struct RandomMix {
    // The tests fill these fields by position, so a field added or moved here must be followed in
    // their initialisers.
    std::vector<std::string> sequences;
    // With 10 and 4, picks 0 to 3 give a sequence, 4 a cursor move, 5 colours and 6 to 9 a run.
    // picks must be greater than sequencePicks + 2, or no runs are made.
    unsigned picks = 10;
    unsigned sequencePicks = 4;
    bool brightColours = false;
    // A run has from shortestRun to shortestRun + runSpread - 1 characters, so 1 to 30 with these
    // values. A shortest run of 0 allows empty lines when runs end lines.
    unsigned shortestRun = 1;
    unsigned runSpread = 30;
    bool runsEndLines = false;
    int tokens = 6000;
    unsigned largestPiece = 400;
};

// The generator's numbers are fixed by the standard for a given seed, and they are reduced with %
// instead of a library distribution, whose results may differ between libraries. A failing seed
// thus gives the same bytes again elsewhere.
std::string randomStream(const RandomMix& mix, std::mt19937& random) {
    const auto colour = [&](unsigned plain, unsigned bright) {
        const unsigned base = mix.brightColours && random() % 2 == 0 ? bright : plain;
        return std::to_string(base + random() % 8);
    };
    std::string bytes;
    for (int token = 0; token < mix.tokens; ++token) {
        const unsigned pick = random() % mix.picks;
        if (pick < mix.sequencePicks) {
            bytes += mix.sequences[random() % mix.sequences.size()];
        } else if (pick == mix.sequencePicks) {
            // The row is 0 to 26 and the column 0 to 82, so both go past the screen's 25 and 80.
            // The row is drawn in a statement of its own because the order of two draws within one
            // expression is not fixed, and the stream would then depend on the compiler; the
            // foreground colour below is drawn first for the same reason.
            const std::string row = std::to_string(random() % 27);
            bytes += "\x1b[" + row + ";" + std::to_string(random() % 83) + "H";
        } else if (pick == mix.sequencePicks + 1) {
            const std::string foreground = colour(30, 90);
            bytes += "\x1b[" + foreground + ";" + colour(40, 100) + "m";
        } else {
            const size_t length = mix.shortestRun + random() % mix.runSpread;
            // The 94 characters from '!' to '~' are the printable ASCII ones without the blank, so
            // a run can be told from an erased cell.
            bytes += std::string(length, static_cast<char>('!' + random() % 94));
            if (mix.runsEndLines) bytes += "\r\n";
        }
    }
    return bytes;
}

// Both screens start blank in the start colours; the bytes go in in pieces
// of the given sizes, with a frame copied after each, so that rows left
// out of a copy would show.
class CommandScreenTest : public ::testing::Test {
protected:
    // The model gets the bytes in pieces and the reference gets them in one go, so a result that
    // depends on where the input is cut shows as a difference. The cells, the cursor and the rows
    // scrolled off are compared at the end.
    void expectSameAsReference(const std::string& bytes, uint8_t startAttribute, const std::vector<size_t>& pieces,
                               const std::string& label) {
        RecordingDisplay display;
        CommandScreen model(display, startAttribute);
        ASSERT_TRUE(model.ready());
        ReferenceScreen reference;
        Screen shown{};
        for (uint8_t row = 1; row <= Screen::rows; ++row) {
            for (uint8_t column = 1; column <= Screen::columns; ++column) {
                shown.cellAt(row, column) = Cell{' ', startAttribute};
            }
        }
        model.load(shown, Position{1, 1});
        size_t at = 0;
        for (size_t i = 0; at < bytes.size(); ++i) {
            const size_t size =
                std::min(pieces.empty() ? bytes.size() : pieces[i % pieces.size()], bytes.size() - at);
            model.feed(bytes.data() + at, size);
            model.copyInto(shown);
            at += size;
        }
        ASSERT_TRUE(reference.feed(bytes)) << label;
        int differing = 0;
        for (uint8_t row = 1; row <= Screen::rows; ++row) {
            for (uint8_t column = 1; column <= Screen::columns; ++column) {
                const Cell expected = pcCellOf(reference.cell(row - 1, column - 1), startAttribute);
                const Cell& got = shown.cell(row, column);
                // The count goes up only for cells that differ, because the equal ones end the
                // condition first. From the sixth difference on nothing more is reported, which
                // keeps the output of a badly wrong screen readable.
                if (sameCell(got, expected) || ++differing > 5) continue;
                ADD_FAILURE() << label << ": cell " << int(row) << "," << int(column) << " is '" << got.character
                              << "' " << std::hex << int(got.attribute) << ", libvterm has '" << expected.character
                              << "' " << int(expected.attribute);
            }
        }
        EXPECT_EQ(model.cursor().row, pcCursorOf(reference).row) << label;
        EXPECT_EQ(model.cursor().column, pcCursorOf(reference).column) << label;
        expectSameScrolledOff(model, reference, startAttribute, label);
    }
    // Four streams of the mix, in the start colours and in others.
    void expectRandomStreamsSameAsReference(const RandomMix& mix, uint32_t seed, const std::string& label) {
        // One generator serves all four rounds without being seeded again, so each round continues
        // its sequence and gets a different stream and different piece sizes.
        std::mt19937 random(seed);
        for (int round = 0; round < 4; ++round) {
            const std::string bytes = randomStream(mix, random);
            std::vector<size_t> pieces;
            for (int i = 0; i < 50; ++i) pieces.push_back(1 + random() % mix.largestPiece);
            expectSameAsReference(bytes, round % 2 == 0 ? 0x07 : 0x4E, pieces, label + " " + std::to_string(round));
        }
    }
};

// Line n starts with letter n of the alphabet and each column moves on by one, so text shifted by
// a row or a column does not match. A width of 0 gives bare line ends, and a width over 80 makes
// the line wrap.
std::string lines(int count, int width) {
    std::string out;
    for (int line = 0; line < count; ++line) {
        for (int column = 0; column < width; ++column) {
            out += static_cast<char>('a' + (line + column) % 26);
        }
        out += "\r\n";
    }
    return out;
}

TEST_F(CommandScreenTest, EverySequenceLeavesTheCellsLibvtermsScreenHolds) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The 24 full lines and the coloured word on row 25 put text in every row without scrolling,
    // so that an erase, insertion or deletion in the cases below has something to change. A line
    // of exactly 80 characters takes one row, since the wrap waits for another character.
    const std::string filled = lines(24, 80) + "\x1b[1;31;44mcoloured\x1b[0m";
    const Case cases[] = {
        {"text wraps and scrolls", lines(30, 85) + "tail"},
        {"erases in the whole pen, reverse and all",
         filled + "\x1b[3;5H\x1b[1;7;42;33m\x1b[K\x1b[6;9H\x1b[1K\x1b[8H\x1b[2K\x1b[12;40H\x1b[J"
                  "\x1b[5;3H\x1b[1J\x1b[20;20H\x1b[5X"},
        {"erase of the whole screen", filled + "\x1b[45m\x1b[2J\x1b[10;10Hx"},
        {"a scroll region", filled + "\x1b[5;12r\x1b[12H" + lines(9, 40) + "\x1b[5H\x1bM\x1bM\x1b[r"},
        {"a reverse index at the top", filled + "\x1b[H\x1bM\x1bM\x1b[43mtop"},
        {"lines inserted and deleted", filled + "\x1b[44m\x1b[4;1H\x1b[3L\x1b[10H\x1b[2M\x1b[20H\x1b[30M"},
        {"characters inserted and deleted",
         filled + "\x1b[41m\x1b[3;10H\x1b[5@\x1b[4;70H\x1b[4P\x1b[5;1H\x1b[100P\x1b[6;1H\x1b[100@"},
        {"insert mode", filled + "\x1b[7;5H\x1b[4hINSERTED\x1b[4l over"},
        {"wide and non-ASCII characters",
         "\xc3\xa9\xe2\x98\xba\xe4\xb8\xad|\x1b[2;79H\xe4\xb8\xad\xe4\xb8\xad\x1b[3;80H\xe4\xb8\xad"
         "\x1b[4;1H\x1b[42mwide\x1b[4;2H\xe4\xb8\xad\x1b[5;1Hwide\x1b[5;2H\xe4\xb8\xad\x1b[5;3Hx"},
        {"protected cells and selective erase",
         filled + "\x1b[3;3H\x1b[1\"qKEEP\x1b[0\"qgone\x1b[3;1H\x1b[?2K"
                  "\x1b[4;4H\x1b[1\"qKEPT\x1b[0\"q"
                  "\x1b[4;1H\x1b[?J\x1b[2;1H\x1b[1\"qLOST\x1b[0\"q\x1b[2;1H\x1b[2K"},
        {"the screen reversed", filled + "\x1b[?5h\x1b[10;10H\x1b[7mreversed twice\x1b[0m plain"},
        {"the screen reversed and back", filled + "\x1b[?5h\x1b[H\x1b[2Kx\x1b[?5l"},
        {"an alternate screen asked for", filled + "\x1b[?1049h\x1b[Halt\x1b[?1049l after"},
        {"double-width and double-height lines",
         filled + "\x1b[3;1H\x1b#6\x1b[5;1H\x1b#3\x1b[6;1H\x1b#4\x1b[7;1H\x1b#6\x1b#5"},
        {"the alignment pattern", filled + "\x1b[41m\x1b#8"},
        {"a full reset", filled + "\x1b"
                                  "c"
                                  "after"},
        {"tabs, backspaces and the bell", "\tA\tB\b\bC\x07\x1b[3g\tD"},
        {"origin mode in a region", filled + "\x1b[10;15r\x1b[?6h\x1b[Horigin\x1b[20Hlow\x1b[?6l"},
        {"left and right margins", filled + "\x1b[?69h\x1b[10;30s\x1b[5;20r\x1b[20;10H" + lines(3, 30) +
                                       "\x1b[5;15H\x1b[2L"
                                       "\x1b[8;12H\x1b[3P\x1b[9;12H\x1b[3@\x1b[?69l\x1b[r"},
        {"the cursor parked after the last column", "\x1b[25;75Hbottom"},
        // From the bottom row's start, whole plain lines go past the emulator.
        {"plain lines over a bottom row written before",
         filled + "\x1b[25;1H" + std::string(70, '#') + "\r" + "ab\r\n" + lines(3, 10) + "\x1b[25;1H" +
             std::string(75, '=') + "\r" + std::string(81, 'w') + "\r\n"},
        {"plain lines of every length in colours, after a title",
         "\x1b]0;title\x07\x1b[44;93m" + lines(30, 79) + lines(2, 80) + lines(2, 81) + lines(3, 0) +
             "\x1b[0m\x1b[7m" + lines(40, 160) + "\x1b[27m" + lines(1100, 33) + "tail"},
        {"plain lines on the bottom row below a scroll region",
         filled + "\x1b[1;20r\x1b[25;1H" + lines(5, 10) + "\x1b[r\x1b[25;1H" + lines(2, 10)},
        {"plain lines in insert mode", filled + "\x1b[4h\r" + lines(3, 10) + "\x1b[4l"},
        {"plain lines with wrapping off", filled + "\x1b[?7l\r" + lines(3, 100) + "\x1b[?7h"},
        {"plain lines in new-line mode", filled + "\x1b[20h\r" + lines(3, 10) + "\x1b[20l"},
        {"plain lines, then a cut-off character and more lines",
         lines(30, 20) + "\xe2\x98" + lines(3, 5) + "\xba" + lines(30, 5)},
        // What the emulator holds after plain lines went past it.
        {"a repeat after plain lines", "x\x1b[25;1H\r\n" + lines(3, 10) + "ab\r\n\x1b[3b"},
        {"a repeat of the last line's character at the bottom row",
         filled + "\x1b[25;1H" + lines(2, 30) + "\r\n\r\n\x1b[25;40H\x1b[5b\r\n\x1b[b"},
        {"a combining mark after plain lines", "x\x1b[25;1H\r\nab\r\n\x1b[25;3H\xcc\x81"},
        {"repeats of a wide, an accented and a combined character, huge counts",
         "\xe4\xb8\xad\x1b[3b\r\n\xc3\xa9\x1b[99999b\r\ne\xcc\x81\x1b[1;2b\x1b[75G#\x1b[0b"},
        {"sixteen parameters, the last reversing", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;7mreversed\x1b[0m plain"},
    };
    for (const Case& c : cases) {
        for (const uint8_t start : {uint8_t{0x07}, uint8_t{0x4E}}) {
            expectSameAsReference(c.bytes, start, {}, c.name);
            // Pieces of 1, 7 and 3 bytes cut escape sequences and multi-byte characters in the
            // middle, so the model must carry its unfinished input over to the next feed. The two
            // start attributes show whether default colours are mapped to the screen's own.
            expectSameAsReference(c.bytes, start, {1, 7, 3}, std::string(c.name) + ", in pieces");
        }
    }
}

// A long stream of the same sequences, text and controls in random order,
// fed in pieces of random sizes.
TEST_F(CommandScreenTest, ARandomStreamLeavesTheCellsLibvtermsScreenHolds) {
    const std::vector<std::string> sequences = {
        "\r\n",      "\r",           "\n",
        "\t",        "\b",           "\x1bM",
        "\x1b[K",    "\x1b[1K",      "\x1b[2K",
        "\x1b[J",    "\x1b[1J",      "\x1b[2L",
        "\x1b[3M",   "\x1b[4@",      "\x1b[2P",
        "\x1b[6X",   "\x1b[4h",      "\x1b[4l",
        "\x1b[1m",   "\x1b[22m",     "\x1b[5m",
        "\x1b[7m",   "\x1b[27m",     "\x1b[0m",
        "\x1b[39m",  "\x1b[49m",     "\x1b[3;18r",
        "\x1b[r",    "\x1b[S",       "\x1b[2T",
        "\xc3\xa9",  "\xe4\xb8\xad", "\x1b[1\"q",
        "\x1b[0\"q", "\x1b[?K",      "\x1b[?5h",
        "\x1b[?5l",  "\x1b#6",       "\x1b[?69h\x1b[5;60s",
        "\x1b[?69l",
    };
    // Four tokens in ten are sequences and four are runs of 1 to 30 characters, bright colours are
    // included, and the pieces are up to 400 bytes. Modes such as insert, margins and reversal
    // stay on until a later token ends them, so they combine with whatever comes between.
    expectRandomStreamsSameAsReference(RandomMix{sequences, 10, 4, true, 1, 30, false, 6000, 400}, 1994,
                                       "random stream");
}

// Sequences with more parameters than libvterm has room for (which it
// once overran) are taken, and the output after them shows.
TEST_F(CommandScreenTest, SequencesWithScoresOfParametersAreSurvived) {
    std::string bytes;
    for (const char* separator : {";", ":", "1;", "1:"}) {
        bytes += "\x1b[";
        // Forty separators make about forty parameters, some left empty and some given as 1,
        // parted by semicolons or by colons. Both a colour sequence and a cursor move are sent
        // with them.
        for (int i = 0; i < 40; ++i) bytes += separator;
        bytes += "m\x1b[";
        for (int i = 0; i < 40; ++i) bytes += separator;
        bytes += "H";
    }
    RecordingDisplay display;
    CommandScreen model(display, 0x07);
    ASSERT_TRUE(model.ready());
    Screen shown{};
    model.load(shown, Position{1, 1});
    // Colours are reset and the cursor is placed outright, so the check does not depend on what
    // the long sequences did to either; it asks only that later output is handled.
    const std::string all = bytes + "\x1b[0m\x1b[5;1Hstill here";
    model.feed(all.data(), all.size());
    model.copyInto(shown);
    EXPECT_EQ(rowOf(shown, 5), "still here");
}

// libvterm shows a character cut between two writes as two replacement
// characters; cut between the command's reads, it shows whole.
TEST_F(CommandScreenTest, ACharacterCutBetweenReadsShowsWhole) {
    const std::string bytes = "9\xc3\x9bV\r\n+\r\nx\xe4\xb8\xadW\r\n\xe2\x98\xba.";
    // The first list cuts after "9" and the lead byte of the two-byte character. The third cuts
    // after 12 bytes, which leaves the last byte of the three-byte character to come alone. The
    // second also cuts that character after its first byte and again after its second.
    for (const std::vector<size_t>& pieces : std::vector<std::vector<size_t>>{{2, 3}, {3, 2, 1}, {12, 1, 1, 5}}) {
        expectSameAsReference(bytes, 0x07, pieces, "cut after " + std::to_string(pieces[0]));
    }
}

// libvterm would repeat forever here: nothing printed yet, only the
// alignment pattern, a lone combining mark. Nothing is repeated.
TEST_F(CommandScreenTest, ARepeatWithNothingToRepeatIsVoid) {
    for (const std::string before : {"", "\x1b#8", "\x1b[5;5H\xcc\x81"}) {
        RecordingDisplay display;
        CommandScreen model(display, 0x07);
        ASSERT_TRUE(model.ready());
        Screen shown{};
        model.load(shown, Position{1, 1});
        // The cursor is moved to row 10, column 10 before the repeats, so a character wrongly
        // repeated would show in that row and move the cursor. The counts are 3, the default, and
        // one too large for 32 bits.
        const std::string bytes = before + "\x1b[10;10H\x1b[3b\x1b[b\x1b[99999999999b";
        model.feed(bytes.data(), bytes.size());
        model.copyInto(shown);
        // After the alignment pattern the row holds its 80 letters E, put there by the pattern and
        // not by a repeat; in the other two cases it stays blank.
        EXPECT_EQ(rowOf(shown, 10), before == "\x1b#8" ? std::string(80, 'E') : "") << before;
        EXPECT_EQ(model.cursor().column, 10) << before;
    }
}

// Settings requests libvterm knows it answers itself; the others get the
// answer for a request not known, and no request brings the program down.
TEST_F(CommandScreenTest, EverySettingsRequestIsAnswered) {
    struct Case {
        const char* request;
        const char* answer;
    };
    // In an answer the digit before $r is 1 for a setting that is reported and 0 for a request not
    // known. The scroll region reads 1;25, the whole screen. The last request has a parameter
    // before the $, which makes it no settings request, and it gets no answer.
    const Case cases[] = {
        {"\x1bP$q\"p\x1b\\", "\x1bP0$r\x1b\\"},
        {"\x1bP$qm\x1b\\", "\x1bP1$rm\x1b\\"},
        {"\x1bP$qr\x1b\\", "\x1bP1$r1;25r\x1b\\"},
        {"\x1bP$qxyz\x1b\\", "\x1bP0$r\x1b\\"},
        {"\x1bP1$qm\x1b\\", ""},
    };
    for (const Case& c : cases) {
        int answers[2];
        // The read end must not block: where no answer is expected, read returns -1 at once
        // instead of hanging the test, and that is turned into an empty string below.
        ASSERT_EQ(pipe2(answers, O_NONBLOCK), 0);
        RecordingDisplay display;
        CommandScreen model(display, 0x07);
        ASSERT_TRUE(model.ready());
        Screen shown{};
        model.load(shown, Position{1, 1});
        model.replyTo(answers[1]);
        // The answer is read straight after this call, so it must have been written by the time
        // feed returns.
        model.feed(c.request, std::strlen(c.request));
        char got[64] = {};
        const ssize_t size = read(answers[0], got, sizeof got);
        EXPECT_EQ(std::string(got, size > 0 ? static_cast<size_t>(size) : 0), c.answer) << c.request;
        close(answers[0]);
        close(answers[1]);
    }
}

// Mostly whole lines, as a command floods the screen, with what keeps the
// emulator in its starting modes between them (colours, cursor moves,
// erases, characters beyond ASCII), so that lines go past the emulator and
// through it in turn.
TEST_F(CommandScreenTest, ARandomFloodOfLinesLeavesTheCellsLibvtermsScreenHolds) {
    const std::vector<std::string> sequences = {
        "\r\n",      "\r",        "\n",           "\t",         "\b",      "\x1b[K",   "\x1b[2K",
        "\x1b[J",    "\x1b[2L",   "\x1b[3M",      "\x1b[4@",    "\x1b[2P", "\x1b[6X",  "\x1b[1m",
        "\x1b[22m",  "\x1b[7m",   "\x1b[0m",      "\x1b[S",     "\x1b[2T", "\xc3\xa9", "\xe4\xb8\xad",
        "\x1b[?25l", "\x1b[?25h", "\x1b]0;t\x07", "\x1b[25;1H",
    };
    // Of 20 picks 16 are whole lines, of 0 to 169 characters, so some are empty and the longest
    // take three rows (80 + 80 + 9). Pieces of up to 3,000 bytes hold many lines at once.
    expectRandomStreamsSameAsReference(RandomMix{sequences, 20, 2, false, 0, 170, true, 8000, 3000}, 2026,
                                       "random flood");
}

// ------------------------------------------------ the shipped interpreter

class ShippedInterpreterTest : public CommandRunnerTest {
protected:
    // The interpreter as it ships, started in the test's folder.
    std::string interpreterInFolder() {
        const Text shipped = runner.defaultInterpreter();
        const std::string path(reinterpret_cast<const char*>(shipped.bytes()), shipped.length());
        // The wrapper enters the test's folder so that DIR lists the files made there. exec puts
        // the interpreter in the shell's place, so the process the runner waits for is the
        // interpreter itself, and "$@" hands on the switch and the text as separate, unchanged
        // arguments. The paths stand in single quotes and so must contain none.
        return writeFile("in_folder.sh",
                         "#!/bin/sh\nPATH=/usr/bin:/bin\ncd '" + folder_ + "' && exec '" + path + "' \"$@\"\n", 0755);
    }
};

TEST_F(ShippedInterpreterTest, TheDefaultIsCommandComBesideTheProgram) {
    const Text shipped = runner.defaultInterpreter();
    const std::string path(reinterpret_cast<const char*>(shipped.bytes()), shipped.length());
    EXPECT_EQ(path.substr(path.rfind('/')), "/COMMAND.COM");
    EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
}

TEST_F(ShippedInterpreterTest, AnUnknownCommandIsReportedOnTheScreen) {
    drawMenu();
    cursor = Position{3, 1};
    ASSERT_EQ(run(interpreterInFolder(), "/C NOGAME -devparm -WARP 01"), CommandStart::started);
    // The message replaces nothing above it: it is written in row 3, where the cursor stood, and
    // its line end leaves the cursor at the start of row 4.
    EXPECT_EQ(rowOf(screen, 3), "Bad command or file name");
    EXPECT_EQ(cursor.row, 4);
    EXPECT_EQ(cursor.column, 1);
    EXPECT_EQ(rowOf(screen, 1), "MAIN MENU");
}

TEST_F(ShippedInterpreterTest, DirPausesAfterEachScreenfulUntilAKey) {
    // The files are LEVEL10 to LEVEL39 with 4 bytes each, which gives the 30 files and 120 bytes
    // expected in the totals, and too many lines for one screen.
    for (int i = 0; i < 30; ++i) writeFile("LEVEL" + std::to_string(10 + i) + ".WAD", "PWAD", 0644);
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    PosixCommandRunner liveRunner{display, keys[0]};
    std::vector<std::string> atPause;
    display.onPresent = [&](const Screen& shown) {
        // The prompt may appear in several frames. Once the rows are stored, later frames are
        // passed over, so one blank is typed and atPause keeps the 25 rows of one screen.
        if (!atPause.empty() || !screenShows(shown, "Press any key to continue . . .")) return;
        for (uint8_t row = 1; row <= Screen::rows; ++row) atPause.push_back(rowOf(shown, row));
        EXPECT_EQ(write(keys[1], " ", 1), 1);
    };
    cursor = Position{1, 1};
    const std::string interpreter = interpreterInFolder();
    runWith(liveRunner, interpreter, "/C DIR /P *.WAD", {});
    close(keys[0]);
    close(keys[1]);

    ASSERT_EQ(atPause.size(), 25u);
    EXPECT_EQ(atPause[1], " Volume in drive C has no label");
    // Index 4 is row 5. From there to row 23 the listing has 19 files, LEVEL10 to LEVEL28, and the
    // prompt follows in row 24. The name is padded to 8 characters and a blank parts it from the
    // extension, hence the two blanks.
    EXPECT_EQ(atPause[4].substr(0, 12), "LEVEL10  WAD");
    EXPECT_EQ(atPause[22].substr(0, 12), "LEVEL28  WAD");
    EXPECT_EQ(atPause[23], "Press any key to continue . . .");
    EXPECT_TRUE(screenShows(screen, "LEVEL39  WAD"));
    EXPECT_TRUE(screenShows(screen, "      30 file(s)       120 bytes"));
    EXPECT_TRUE(screenShows(screen, "bytes free"));
}

// Keys typed ahead of the listing: its pause takes one, the rest is
// given back for the prompt that follows.
TEST_F(ShippedInterpreterTest, ThePauseTakesOneKeyTypedAheadAndLeavesTheRest) {
    for (int i = 0; i < 30; ++i) writeFile("LEVEL" + std::to_string(10 + i) + ".WAD", "PWAD", 0644);
    cursor = Position{1, 1};
    // This runner has no live key source, so the pause can be ended only by the blank typed ahead.
    // Had it thrown away the waiting input or taken more than one key, "mywad" and Enter would not
    // come back whole.
    runWith(runner, interpreterInFolder(), "/C DIR /P *.WAD", keysOf(" mywad\r"));
    EXPECT_TRUE(screenShows(screen, "LEVEL39  WAD"));
    EXPECT_EQ(describe(unread), describe(keysOf("mywad\r")));
}

} // namespace
