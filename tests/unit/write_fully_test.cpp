// The one write loop of the POSIX back ends: a signal in the middle of a
// large write into a pipe neither loses nor repeats a byte, and a failed
// write says why.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/posix/write_fully_posix.h"

namespace {

void ignoreSignal(int) {}

TEST(WriteFully, SignalsDuringAWriteIntoAFullPipeLoseNoByte) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe(fds), 0);
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = ignoreSignal; // without SA_RESTART: write returns early
    sigaction(SIGUSR1, &action, &previous);

    std::string sent(1 << 20, '\0');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
    const pthread_t writer = pthread_self();
    std::atomic<bool> done{false};
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        while (received.size() < sent.size()) {
            // The first signal cuts a write short, the second finds the
            // next one waiting with nothing written: EINTR.
            for (int i = 0; i < 2; ++i) {
                pthread_kill(writer, SIGUSR1);
                usleep(200);
            }
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            received.append(buffer, static_cast<size_t>(got));
        }
        done = true;
    });
    const WriteResult result = writeFully(fds[1], sent.data(), sent.size());
    close(fds[1]); // a write that stopped short ends the reader too
    reader.join();
    sigaction(SIGUSR1, &previous, nullptr);
    close(fds[0]);

    EXPECT_EQ(result.written, sent.size());
    EXPECT_EQ(result.error, 0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(received == sent);
}

TEST(WriteFully, AFailedWriteGivesItsErrorAndWhatWentBefore) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, &previous);
    const WriteResult result = writeFully(fds[1], "abc", 3);
    sigaction(SIGPIPE, &previous, nullptr);
    close(fds[1]);
    EXPECT_EQ(result.written, 0u);
    EXPECT_EQ(result.error, EPIPE);
}

} // namespace
