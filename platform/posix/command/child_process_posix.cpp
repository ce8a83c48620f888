// Starting the interpreter on a pseudo-terminal in a session of its own,
// with the exec's errors carried back over a pipe, and reaping it.
#include "platform/posix/command/child_process_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/cp437.h"
#include "platform/posix/write_fully_posix.h"

extern char** environ;

Launch::Launch(const Text& interpreter, const Text& tail) {
    arguments_.push_back(stringOf(interpreter));
    // The command text is code page 437; the host's arguments are UTF-8.
    const std::string tailBytes = utf8FromCp437(stringOf(tail));
    if (tailBytes.rfind("/C ", 0) == 0) {
        arguments_.push_back("/C");
        arguments_.push_back(tailBytes.substr(3));
    } else if (!tailBytes.empty()) {
        arguments_.push_back(tailBytes);
    }
    // Our environment, except what describes the user's terminal: the
    // command's terminal is the emulator, of a fixed size.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (entry.rfind("TERM=", 0) == 0 || entry.rfind("COLUMNS=", 0) == 0 || entry.rfind("LINES=", 0) == 0)
            continue;
        environment_.push_back(entry);
    }
    environment_.push_back("TERM=xterm");
    argv_ = pointersTo(arguments_);
    envp_ = pointersTo(environment_);
}

std::vector<char*> Launch::pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

CommandStart commandFailure(int error) {
    return error == ENOMEM || error == EAGAIN ? CommandStart::outOfMemory : CommandStart::cannotStart;
}

namespace {

[[noreturn]] void reportStartError(int errorFd, int error) {
    writeFully(errorFd, &error, sizeof error);
    _exit(127);
}

// Signals we ignore or block must not stay so in the command.
void resetSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Nothing of ours stays open in the command, our terminal least of all.
void closeAllBut(int keep) {
    if (keep > 3) close_range(3, static_cast<unsigned>(keep - 1), 0);
    if (close_range(static_cast<unsigned>(keep + 1), ~0U, 0) == 0) return;
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = keep + 1; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) close(fd);
}

// The child's side of the fork: a new session with the pseudo-terminal as
// its controlling terminal and standard files, then the interpreter.
[[noreturn]] void becomeInterpreter(int slave, int errorFd, Launch& launch) {
    resetSignals();
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) reportStartError(errorFd, errno);
    for (int fd = 0; fd < 3; ++fd) {
        if (dup2(slave, fd) < 0) reportStartError(errorFd, errno);
    }
    closeAllBut(errorFd);
    execve(launch.argv()[0], launch.argv(), launch.envp());
    reportStartError(errorFd, errno);
}

// Without waiting; for a terminal in line mode, only a whole line counts.
bool readableNow(int fd) {
    pollfd watch{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready == 1 && (watch.revents & POLLIN) != 0;
}

// One read's worth appended; false at the end or on an error.
bool readInto(int fd, std::string& bytes) {
    char buffer[1024];
    ssize_t got = 0;
    do {
        got = read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    bytes.append(buffer, static_cast<size_t>(got));
    return true;
}

} // namespace

Child::~Child() {
    reap();
    closeFd(pidFd_);
    closeFd(master_);
    closeFd(slave_);
}

CommandStart Child::openTerminal() {
    winsize size{Screen::rows, Screen::columns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return commandFailure(errno);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The terminal keeps the modes a new one has (echo, line editing,
    // signal keys), as every terminal gives a program: a line a command
    // reads is shown while it is typed, and a command that wants no echo
    // turns it off itself.
    return CommandStart::started;
}

CommandStart Child::start(Launch& launch) {
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return commandFailure(errno);
    int errorFd = pipeFds[1];
    if (errorFd < 3) { // it must survive the standard files being replaced
        errorFd = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 3);
        closeFd(pipeFds[1]);
    }
    pid_ = errorFd < 0 ? -1 : fork();
    const int forkError = errno;
    if (pid_ == 0) becomeInterpreter(slave_, errorFd, launch);
    closeFd(errorFd);
    const int error = pid_ < 0 ? forkError : awaitExec(pipeFds[0]);
    closeFd(pipeFds[0]);
    if (error != 0) return commandFailure(error);
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    return CommandStart::started;
}

// The pipe closes without a word when the exec succeeded; otherwise it
// carries the exec's errno, and the child is gone.
int Child::awaitExec(int errorFd) {
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(errorFd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof error) {
        reap();
        return error;
    }
    return 0;
}

bool Child::endedNow() {
    if (pid_ < 0) return true;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) pid_ = -1;
    return pid_ < 0;
}

// Keys written to the master reach the terminal's input processing a
// moment later, on the kernel's own time. Whatever is readable in the
// command's modes is read in them first: when nothing is, poll(2) has
// made the kernel finish that processing, so an erase typed ahead is
// applied as the command would have seen it, never left as a raw byte.
// Only then is the line not yet ended taken, with line editing off.
UnreadInput Child::takeUnreadInput() {
    UnreadInput unread;
    termios modes{};
    if (slave_ < 0 || tcgetattr(slave_, &modes) != 0) return unread;
    unread.enterBecameLineFeed = (modes.c_iflag & ICRNL) != 0 && (modes.c_iflag & INLCR) == 0;
    while (readableNow(slave_) && readInto(slave_, unread.bytes)) {
    }
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(slave_, TCSANOW, &modes) != 0) return unread;
    while (readInto(slave_, unread.bytes)) {
    }
    return unread;
}

// The command leads a session of its own, and so a process group.
void Child::hangUp() {
    if (pid_ < 0) return;
    kill(-pid_, SIGHUP);
    kill(-pid_, SIGCONT); // a stopped command takes it only when it goes on
}

// The exit status means nothing to us: a command that failed or was killed
// has simply returned.
void Child::reap() {
    if (pid_ < 0) return;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
