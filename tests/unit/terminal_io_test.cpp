// The terminal back end on a pseudo-terminal: raw mode and its undoing,
// the key waits with their timeouts and the lone-Esc quiet, discarding
// typed keys, and the redraw after a resize while a key wait runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/posix/terminal/terminal_posix.h"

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
        type("\x1b[?62c"); // the device attributes answer, so the probe need not wait
        ASSERT_TRUE(terminal.takeOver());
        taken_ = true;
        drainOutput();
    }
    void TearDown() override {
        if (taken_) terminal.giveBack(Position{25, 1});
        if (master_ >= 0) close(master_);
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
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    PosixTerminal terminal;
    termios before_{};
    int master_ = -1;
    std::string slavePath_;
    bool taken_ = false;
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
    EXPECT_GE(elapsedSince(start), KeyDecoder::escTimeout_ms - 5);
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

} // namespace
