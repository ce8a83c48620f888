// The orphaned-group test of the stop handler, made of calls that a
// signal handler may make.
#include "platform/posix/terminal/process_group_posix.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Far more than any chain of processes in one group.
constexpr int mostAncestors = 64;

// "/proc/" PID "/stat", without the C library's formatting.
void statPathOf(pid_t pid, char (&path)[32]) {
    char digits[16];
    int count = 0;
    for (unsigned long value = static_cast<unsigned long>(pid); value > 0 || count == 0; value /= 10) {
        digits[count++] = static_cast<char>('0' + value % 10);
    }
    const char prefix[] = "/proc/";
    const char suffix[] = "/stat";
    size_t at = 0;
    for (const char c : prefix)
        if (c != 0) path[at++] = c;
    while (count > 0) path[at++] = digits[--count];
    for (const char c : suffix) path[at++] = c; // the terminating NUL included
}

pid_t parentOf(pid_t pid) {
    char path[32];
    statPathOf(pid, path);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[512];
    const ssize_t got = read(fd, text, sizeof text);
    close(fd);
    return got > 0 ? process_group::parentInStat(text, static_cast<size_t>(got)) : -1;
}

} // namespace

namespace process_group {

// PID (COMMAND) STATE PPID ...: the command ends at the last parenthesis.
pid_t parentInStat(const char* text, size_t length) {
    size_t close = length;
    for (size_t at = 0; at < length; ++at) {
        if (text[at] == ')') close = at;
    }
    size_t at = close + 1;
    if (close == length || at + 3 > length || text[at] != ' ' || text[at + 2] != ' ') return -1;
    at += 3;
    pid_t parent = 0;
    bool any = false;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at) {
        parent = parent * 10 + (text[at] - '0');
        any = true;
    }
    return any && at < length && text[at] == ' ' ? parent : -1;
}

bool stopWouldHappen() {
    const pid_t group = getpgrp();
    const pid_t session = getsid(0);
    pid_t parent = getppid();
    for (int depth = 0; depth < mostAncestors && parent > 0; ++depth) {
        const pid_t parentGroup = getpgid(parent);
        if (parentGroup < 0) return false;
        if (parentGroup != group) return getsid(parent) == session;
        parent = parentOf(parent);
    }
    return false;
}

} // namespace process_group
