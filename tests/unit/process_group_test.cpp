// Whether a stop would stop the program: the orphaned process groups, for
// which the kernel throws SIGTSTP away, and the parent found in /proc.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/posix/terminal/process_group_posix.h"

namespace {

TEST(ProcessGroup, TheParentIsReadBehindTheLastParenthesis) {
    struct Case {
        const char* name;
        std::string stat;
        pid_t parent;
    };
    const Case cases[] = {
        {"a shell", "1234 (bash) S 99 1234 1234 34817 1234 4194560", 99},
        {"a name with parentheses and blanks", "12 (a) S 7 (b)) R 42 12 12 0", 42},
        {"the first process", "1 (init) S 0 1 1 0", 0},
        {"no parenthesis", "12 a S 7 12 12", -1},
        {"cut off after the state", "12 (a) S", -1},
        {"cut off in the number", "12 (a) S 42", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(process_group::parentInStat(c.stat.data(), c.stat.size()), c.parent) << c.name;
    }
}

// A child in a group of its own whose parent (this test) is in the same
// session has a shell-like parent to continue it; one that made a session
// of its own has none, as a pane command has none.
TEST(ProcessGroup, AStopWouldHappenOnlyOutsideAnOrphanedGroup) {
    for (const bool ownSession : {false, true}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (ownSession ? setsid() < 0 : setpgid(0, 0) != 0) _exit(2);
            _exit(process_group::stopWouldHappen() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), ownSession ? 0 : 1) << (ownSession ? "own session" : "own group");
    }
}

} // namespace
