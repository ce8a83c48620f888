// A failure of the system while a command runs is reported as the runner
// reports its other failures, not taken for the command's end.
#include <sys/resource.h>

#include <chrono>

#include "tests/unit/command_run_fixture.h"

namespace {

using namespace command_run;

class CommandFailureTest : public CommandRunFixture {};

// poll(2) refuses more descriptors than the process may hold: with the
// limit lowered under the session's four once the command has shown
// something, its next wait fails.
TEST_F(CommandFailureTest, AWaitThatFailsEndsTheRunWithAFailureAndHangsTheCommandUp) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit lowered{3, limit.rlim_max};
    bool limited = false;
    display.onPresent = [&](const Screen& shown) {
        if (!limited && screenShows(shown, "ready")) limited = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    };
    const auto start = std::chrono::steady_clock::now();
    const CommandStart result = run("printf ready; sleep 30");
    setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_TRUE(limited);
    EXPECT_EQ(result, CommandStart::cannotStart);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(rowOf(screen, 1), "ready");
}

} // namespace
