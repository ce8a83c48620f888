// The terminal back end on a pseudo-terminal: raw mode and its undoing,
// the key waits with their timeouts and the lone-Esc quiet, discarding
// typed keys, and the redraw after a resize while a key wait runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/terminal/terminal_posix.h"
#include "platform/posix/terminal/terminfo_posix.h"

namespace {

class PtyTerminal : public testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        const winsize size{25, 80, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        slavePath_ = ptsname(master_);
        ASSERT_EQ(terminal.open(slavePath_.c_str()), TerminalOpening::opened);
        tcgetattr(terminal.fd(), &before_);
        type(earlyAnswer());
        ASSERT_TRUE(terminal.takeOver());
        taken_ = true;
        start_ = drainOutput();
    }
    // What the terminal has answered to the question before it is asked.
    virtual std::string earlyAnswer() const { return "\x1b[?62c"; } // device attributes: no key reporting
    void TearDown() override {
        if (taken_) terminal.giveBack(Position{25, 1});
        if (master_ >= 0) close(master_);
    }

    // Types the pieces from another thread, each after its delay.
    std::thread typeLater(std::vector<std::pair<int, std::string>> pieces) const {
        return std::thread([this, pieces] {
            for (const auto& [delay_ms, bytes] : pieces) {
                usleep(static_cast<useconds_t>(delay_ms) * 1000);
                type(bytes);
            }
        });
    }
    void type(const std::string& bytes) const {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the back end sent to the terminal, waiting up to wait_ms for the first byte.
    std::string drainOutput(int wait_ms = 50) const {
        std::string out;
        pollfd input{master_, POLLIN, 0};
        while (poll(&input, 1, out.empty() ? wait_ms : 20) > 0) {
            char chunk[4096];
            const ssize_t n = read(master_, chunk, sizeof chunk);
            if (n <= 0) break;
            out.append(chunk, static_cast<size_t>(n));
        }
        return out;
    }
    static int64_t elapsedSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }

    PosixTerminal terminal;
    termios before_{};
    int master_ = -1;
    std::string slavePath_;
    bool taken_ = false;
    std::string start_; // what the take-over sent
};

TEST_F(PtyTerminal, RawWhileTakenAndAsFoundAfterwards) {
    termios during{};
    tcgetattr(terminal.fd(), &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u);

    terminal.giveBack(Position{7, 12});
    taken_ = false;
    termios after{};
    tcgetattr(terminal.fd(), &after);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    const std::string restore = drainOutput();
    EXPECT_NE(restore.find("\x1b[7;12H"), std::string::npos);
    EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
}

TEST_F(PtyTerminal, KeysArriveAndCtrlCIsAKey) {
    type("a\x03\x1b[A");
    KeyEvent event{};
    const uint8_t expected[][2] = {{'a', 0x1E}, {3, 0x2E}, {0, 0x48}};
    for (const auto& key : expected) {
        ASSERT_TRUE(terminal.nextEvent(event, 1000));
        EXPECT_EQ(event.key.charCode, key[0]);
        EXPECT_EQ(event.key.scanCode, key[1]);
    }
}

TEST_F(PtyTerminal, TimeoutsAreHonoured) {
    KeyEvent event{};
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(terminal.nextEvent(event, 0));
    EXPECT_LT(elapsedSince(start), 20);

    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(terminal.nextEvent(event, 120));
    const int64_t waited_ms = elapsedSince(start);
    EXPECT_GE(waited_ms, 120);
    EXPECT_LT(waited_ms, 400);
}

TEST_F(PtyTerminal, LoneEscComesAfterTheQuiet) {
    type("\x1b");
    KeyEvent event{};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(terminal.nextEvent(event, 1000));
    const int64_t waited_ms = elapsedSince(start);
    EXPECT_GE(waited_ms, KeyDecoder::escTimeout_ms - 5);
    EXPECT_LT(waited_ms, 150) << "a lone Esc must act within 150 ms";
    EXPECT_EQ(event.key.charCode, 27);
}

TEST_F(PtyTerminal, AHeldEscIsNotDecidedByAWaitOfNoTime) {
    type("\x1b");
    KeyEvent event{};
    usleep(20 * 1000);
    EXPECT_FALSE(terminal.nextEvent(event, 0));
    type("[B"); // the rest of the sequence arrives in time
    ASSERT_TRUE(terminal.nextEvent(event, 1000));
    EXPECT_EQ(event.key.scanCode, 0x50);
}

TEST_F(PtyTerminal, ASequenceWhoseBytesComeSlowlyIsStillOneKey) {
    std::thread slowLink = typeLater({{0, "\x1b"}, {100, "[B"}});
    KeyEvent event{};
    ASSERT_TRUE(terminal.nextEvent(event, 1000));
    slowLink.join();
    EXPECT_EQ(event.key.scanCode, 0x50); // Down, not Esc and then "[B"
    EXPECT_FALSE(terminal.nextEvent(event, 50));
}

TEST_F(PtyTerminal, DiscardThrowsAwayWhatWasTyped) {
    type("xyz\x1b");
    usleep(30 * 1000);
    KeyEvent event{};
    ASSERT_TRUE(terminal.nextEvent(event, 0)); // x is in the decoder already
    terminal.discardTyped();
    EXPECT_FALSE(terminal.nextEvent(event, 100));
}

TEST_F(PtyTerminal, AResizeDuringAKeyWaitRedrawsTheLastFrame) {
    Screen screen;
    screen.printLine("menu");
    terminal.present(screen, CursorView{});
    EXPECT_NE(drainOutput().find("menu"), std::string::npos);
    terminal.present(screen, CursorView{});
    EXPECT_EQ(drainOutput(10), "");

    raise(SIGWINCH);
    KeyEvent event{};
    EXPECT_FALSE(terminal.nextEvent(event, 50));
    EXPECT_NE(drainOutput().find("menu"), std::string::npos);
}

// The start and the end on a terminal of a given type: the entry's keypad
// mode while taken, and at the end the cursor as the entry gives it back,
// its shape (Se) before cnorm, whose blink reset a shape set after it would
// undo; a shape only where the entry describes one.
struct EntryEnds {
    const char* type;
    const char* keypadOn;
    const char* keypadOff;
    const char* cursorBack; // the last bytes of the end
    bool shapes;
};

void PrintTo(const EntryEnds& ends, std::ostream* out) { *out << ends.type; }

class PtyTerminalOfType : public PtyTerminal, public testing::WithParamInterface<EntryEnds> {
protected:
    void SetUp() override {
        const char* term = std::getenv("TERM");
        hadTerm_ = term != nullptr;
        if (hadTerm_) term_ = term;
        ASSERT_TRUE(terminfo::Entry{}.load(GetParam().type)) << GetParam().type << " needs ncurses-term";
        setenv("TERM", GetParam().type, 1);
        PtyTerminal::SetUp();
    }
    void TearDown() override {
        PtyTerminal::TearDown();
        if (hadTerm_) setenv("TERM", term_.c_str(), 1);
        else unsetenv("TERM");
    }
    std::string earlyAnswer() const override { return ""; }

    bool hadTerm_ = false;
    std::string term_;
};

TEST_P(PtyTerminalOfType, TheEndGivesBackTheKeypadAndTheCursorAsTheEntryHasThem) {
    const EntryEnds& ends = GetParam();
    Screen screen;
    terminal.present(screen, CursorView{CursorShape::underline, Position{1, 1}});
    const std::string during = drainOutput();
    terminal.giveBack(Position{25, 1});
    taken_ = false;
    const std::string end = drainOutput();
    const std::string all = start_ + during + end;
    // The start's modes and question go out with the first frame, before it.
    EXPECT_EQ(start_, "");
    const std::string opening = std::string(ends.keypadOn) + "\x1b[?u\x1b[?1036$p\x1b[c";
    EXPECT_EQ(during.substr(0, opening.size()), opening) << testing::PrintToString(during);
    EXPECT_NE(end.find(ends.keypadOff), std::string::npos) << testing::PrintToString(end);
    const std::string cursorBack = ends.cursorBack;
    ASSERT_GE(end.size(), cursorBack.size());
    EXPECT_EQ(end.substr(end.size() - cursorBack.size()), cursorBack) << testing::PrintToString(end);
    EXPECT_EQ(all.find(" q") != std::string::npos, ends.shapes) << testing::PrintToString(all);
}

const EntryEnds entryEnds[] = {
    {"xterm", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2 q\x1b[?12l\x1b[?25h", true},
    {"rxvt-unicode", "\x1b=", "\x1b>", "\x1b(B\x1b[?12l\x1b[?25h", false},
};
INSTANTIATE_TEST_SUITE_P(Entries, PtyTerminalOfType, testing::ValuesIn(entryEnds),
                         [](const testing::TestParamInfo<EntryEnds>& entry) {
                             return std::string(entry.param.type[0] == 'x' ? "xterm" : "urxvt");
                         });

// The terminal has not answered the question yet when the run begins.
class UnansweredPtyTerminal : public PtyTerminal {
protected:
    std::string earlyAnswer() const override { return ""; }
};

TEST_F(UnansweredPtyTerminal, AnAnswerSplitOverReadsIsNotTypedKeys) {
    std::thread answer = typeLater({{0, "\x1b"}, {60, "[?62;22c"}, {50, "x"}});
    KeyEvent event{};
    ASSERT_TRUE(terminal.nextEvent(event, 2000));
    answer.join();
    EXPECT_EQ(event.key.charCode, 'x') << "the answer's ESC, 6 or 2 was taken as a key";
    EXPECT_FALSE(terminal.nextEvent(event, 50));
}

// Before the answer has come, an Esc that nothing follows is the Esc key
// once the Esc wait is over, not when the answer is given up.
TEST_F(UnansweredPtyTerminal, ALoneEscBeforeTheAnswerIsAKeyAfterTheEscWait) {
    type("\x1b");
    const auto start = std::chrono::steady_clock::now();
    KeyEvent event{};
    ASSERT_TRUE(terminal.nextEvent(event, 2000));
    EXPECT_EQ(event.key.charCode, 27);
    EXPECT_LT(elapsedSince(start), 500);
}

// xterm's metaSendsEscape is asked for where the terminal says it has the
// mode and the user has it off, and is given back at the end; where the
// user has it on, or the terminal knows no such mode, it is left alone.
struct ModeAnswer {
    const char* answer;
    bool switched;
};

void PrintTo(const ModeAnswer& mode, std::ostream* out) { *out << testing::PrintToString(mode.answer); }

class MetaEscapeAnswer : public UnansweredPtyTerminal, public testing::WithParamInterface<ModeAnswer> {};

TEST_P(MetaEscapeAnswer, MetaSendsEscapeIsOnWhileTakenWhereTheUserHadItOff) {
    type(std::string(GetParam().answer) + "\x1b[?62c");
    KeyEvent event{};
    EXPECT_FALSE(terminal.nextEvent(event, 100)) << "the answer is no key";
    const std::string sent = drainOutput();
    EXPECT_NE(sent.find("\x1b[?1036$p"), std::string::npos) << testing::PrintToString(sent);
    EXPECT_EQ(sent.find("\x1b[?1036h") != std::string::npos, GetParam().switched);
    terminal.giveBack(Position{25, 1});
    taken_ = false;
    EXPECT_EQ(drainOutput().find("\x1b[?1036l") != std::string::npos, GetParam().switched);
}

const ModeAnswer modeAnswers[] = {
    {"\x1b[?1036;2$y", true},  // reset: set while taken
    {"\x1b[?1036;1$y", false}, // already set
    {"\x1b[?1036;0$y", false}, // not known
    {"", false},               // no answer
};
INSTANTIATE_TEST_SUITE_P(Answers, MetaEscapeAnswer, testing::ValuesIn(modeAnswers));

TEST_F(UnansweredPtyTerminal, ALateAnswerStillTurnsTheKeyReportingOn) {
    std::thread answer = typeLater({{250, "\x1b[?1u\x1b[?62c"}});
    KeyEvent event{};
    EXPECT_FALSE(terminal.nextEvent(event, 600));
    answer.join();
    EXPECT_NE(drainOutput().find(key_reporting::enable), std::string::npos);
    type("\x1b[57441u"); // Shift alone, as the reporting sends it
    ASSERT_TRUE(terminal.nextEvent(event, 1000));
    EXPECT_EQ(event.kind, KeyEvent::Kind::modifierOnly);
    terminal.giveBack(Position{25, 1});
    taken_ = false;
    EXPECT_NE(drainOutput().find(key_reporting::disable), std::string::npos);
}

// A signal whose default action ends the process: the terminal is taken
// over in a child, which the signal then ends, and the terminal is found
// cooked and its cursor shown again.
TEST(SignalEnd, EverySignalThatEndsTheProcessGivesTheTerminalBack) {
    const std::vector<int> signals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                      SIGSYS,  SIGTRAP, SIGPOLL, SIGPWR,    SIGTERM, SIGRTMIN + 2};
    for (const int signal : signals) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        const winsize size{25, 80, 0, 0};
        ioctl(master, TIOCSWINSZ, &size);
        const std::string slavePath = ptsname(master);
        int ready[2] = {-1, -1};
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            PosixTerminal terminal;
            if (terminal.open(slavePath.c_str()) != TerminalOpening::opened || !terminal.takeOver()) _exit(2);
            if (write(ready[1], "r", 1) != 1) _exit(3);
            for (;;) pause();
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << strsignal(signal);
        close(ready[0]);
        const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
        termios modes{};
        tcgetattr(slave, &modes);
        EXPECT_EQ(modes.c_lflag & ICANON, 0u) << "raw while taken";

        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        tcgetattr(slave, &modes);
        EXPECT_NE(modes.c_lflag & ICANON, 0u) << strsignal(signal);
        EXPECT_NE(modes.c_lflag & ECHO, 0u) << strsignal(signal);
        std::string out;
        char chunk[4096];
        pollfd input{master, POLLIN, 0};
        while (poll(&input, 1, 50) > 0) {
            const ssize_t n = read(master, chunk, sizeof chunk);
            if (n <= 0) break;
            out.append(chunk, static_cast<size_t>(n));
        }
        EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << strsignal(signal);
        EXPECT_NE(out.find(terminalCodes(nullptr).keypadOff), std::string::npos) << strsignal(signal);
        close(slave);
        close(master);
    }
}

} // namespace
