#include "platform/posix/terminal/terminal_signals_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/fatal_cleanup_posix.h"
#include "platform/posix/terminal/process_group_posix.h"
#include "platform/posix/write_fully_posix.h"

// Under AddressSanitizer its own handler reports a bad access, and ours,
// which gives the terminal back and ends the program, would come first
// and hide the report: the sanitizer builds keep the faults its own.
#if defined(__SANITIZE_ADDRESS__)
#define PORTALIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PORTALIX_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef PORTALIX_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() { return "allow_user_segv_handler=0"; }
#endif

namespace {

// Signals whose default action does not end the process; SIGXFSZ is
// ignored from the start (a write past the size limit fails instead).
constexpr int survivedSignals[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN,  SIGTTOU,
                                   SIGCONT, SIGCHLD, SIGURG,  SIGWINCH, SIGXFSZ};

// Every other signal ends the process when it comes, the real-time ones
// included, and each of them must give the terminal back first.
bool endsTheProcess(int signal) {
    for (const int survived : survivedSignals) {
        if (signal == survived) return false;
    }
    return signal < 32 || (signal >= SIGRTMIN && signal <= SIGRTMAX);
}

struct Bytes {
    static constexpr size_t capacity = 256;
    char data[capacity] = {};
    size_t length = 0;

    void set(const std::string& text) {
        length = text.size() < capacity ? text.size() : capacity;
        std::memcpy(data, text.data(), length);
    }
};

// Everything here is read by the signal handlers, and only that.
struct HandlerState {
    int ttyFd = -1;
    const TerminalTrace* trace = nullptr;
    termios original{};
    termios raw{};
    Bytes restore;
    // Two of each, so that a handler always finds a whole pair: the one
    // not in use is filled, then made current.
    Bytes modesOff[2];
    Bytes modesOn[2];
    volatile sig_atomic_t modes = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
    // Blocked while a handler runs: no second signal may cut into a
    // restore that is under way. Worked out once, before the first handler.
    sigset_t blockedInHandlers{};
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t redraw = 0;
};
HandlerState state;

// A stack of its own, so that a stack overflow still gives the terminal back.
alignas(16) char alternateStack[64 * 1024];

void writeBytes(const Bytes& bytes) {
    const WriteResult written = writeFully(state.ttyFd, bytes.data, bytes.length);
    if (state.trace != nullptr) state.trace->note(TraceDirection::toTerminal, bytes.data, written.written);
}

void giveBack() {
    if (state.armed == 0) return;
    writeBytes(state.modesOff[state.modes]);
    writeBytes(state.restore);
    tcsetattr(state.ttyFd, TCSADRAIN, &state.original);
}

void wake() {
    state.redraw = 1;
    const char byte = 'w';
    [[maybe_unused]] const ssize_t ignored = write(state.wakeWrite, &byte, 1);
}

void setHandler(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = state.blockedInHandlers;
    sigaction(signal, &action, nullptr);
}

void fillBlockedInHandlers() {
    sigemptyset(&state.blockedInHandlers);
    for (int other = 1; other < NSIG; ++other) {
        if (endsTheProcess(other)) sigaddset(&state.blockedInHandlers, other);
    }
    sigaddset(&state.blockedInHandlers, SIGTSTP);
}

// The default action is back (SA_RESETHAND); the raised signal waits
// until the handler returns and then ends the process as it would have.
void onFatal(int signal) {
    const int savedErrno = errno;
    fatal_cleanup::run(); // a file half-written put back first
    giveBack();
    state.armed = 0;
    raise(signal);
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    if (state.armed != 0) {
        tcsetattr(state.ttyFd, TCSANOW, &state.raw);
        writeBytes(state.modesOn[state.modes]);
        wake();
    }
    errno = savedErrno;
}

// An orphaned group's stop is thrown away by the kernel: the program goes
// on, in its own modes, and the terminal stays as it is.
void onStop(int signal) {
    const int savedErrno = errno;
    if (!process_group::stopWouldHappen()) {
        errno = savedErrno;
        return;
    }
    giveBack();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(signal); // stopped here; SIGCONT's handler takes the terminal again
    setHandler(signal, onStop, SA_RESTART | SA_ONSTACK);
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    wake();
    errno = savedErrno;
}

bool makeWakePipe() {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    state.wakeRead = fds[0];
    state.wakeWrite = fds[1];
    return true;
}

} // namespace

namespace terminal_signals {

bool install(const SignalHandover& handover) {
    if (!makeWakePipe()) return false;
    state.ttyFd = handover.ttyFd;
    state.trace = handover.trace;
    state.original = handover.original;
    state.raw = handover.raw;
    state.restore.set(handover.restore);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    state.armed = 1;
    fillBlockedInHandlers();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (endsTheProcess(signal)) setHandler(signal, onFatal, SA_RESETHAND | SA_ONSTACK);
    }
    setHandler(SIGTSTP, onStop, SA_RESTART | SA_ONSTACK);
    setHandler(SIGCONT, onContinue, SA_RESTART | SA_ONSTACK);
    setHandler(SIGWINCH, onResize, SA_RESTART | SA_ONSTACK);
    return true;
}

void setInputModes(const std::string& off, const std::string& on) {
    const int spare = 1 - state.modes;
    state.modesOff[spare].set(off);
    state.modesOn[spare].set(on);
    state.modes = spare;
}

void disarm() { state.armed = 0; }

int wakeFd() { return state.wakeRead; }

bool takeRedraw() {
    char bytes[64];
    while (read(state.wakeRead, bytes, sizeof bytes) > 0) {
    }
    const bool due = state.redraw != 0;
    state.redraw = 0;
    return due;
}

} // namespace terminal_signals
