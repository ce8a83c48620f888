// The command interpreter as a child process: what it is started with,
// and the pseudo-terminal and session it runs in until it is reaped.
#pragma once
#include <stddef.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "console/services.h"

// The interpreter's file, arguments and environment, made ready before the
// fork: the child may only call what is safe between fork and exec.
class Launch {
public:
    Launch(const Text& interpreter, const Text& tail);
    char* const* argv() { return argv_.data(); }
    char* const* envp() { return envp_.data(); }

private:
    static std::string stringOf(const Text& text) {
        return std::string(reinterpret_cast<const char*>(text.bytes()), text.length());
    }
    static std::vector<char*> pointersTo(std::vector<std::string>& strings);

    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// What was still in the command's terminal input when it ended: the keys
// it did not read, as the bytes the terminal sends for them after the
// terminal's input processing.
struct UnreadInput {
    std::string bytes;
    bool enterBecameLineFeed = false; // the terminal turned each Enter into a line feed
};

// The running interpreter and its pseudo-terminal. We keep the terminal's
// slave side open ourselves, so that what the command wrote just before
// it ended can still be read, and the keys it left unread taken back.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The pseudo-terminal first, so that its output can be read from the
    // moment the interpreter starts.
    CommandStart openTerminal();
    CommandStart start(Launch& launch);
    int terminal() const { return master_; }
    // Readable once the child has ended; -1 where the system has none.
    int exitSignal() const { return pidFd_; }
    bool endedNow();
    // As when its terminal goes away: the command and all it started are
    // told to end.
    void hangUp();
    void reap();
    // Once the command has ended; a line not yet ended is taken as well.
    UnreadInput takeUnreadInput();

private:
    int awaitExec(int errorFd);

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int pidFd_ = -1;
};

// The failure a system error stands for: no memory, or a command that
// cannot be run.
CommandStart commandFailure(int error);

// Closes the descriptor, if open, and marks it closed.
void closeFd(int& fd);
