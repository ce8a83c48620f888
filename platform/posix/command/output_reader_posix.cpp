// The thread that reads the command's terminal, and the pieces it hands
// over to the session in turn.
#include "platform/posix/command/output_reader_posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/posix/command/child_process_posix.h"

namespace {

// Reads what the terminal holds, up to a buffer full. Zero when nothing
// is there.
size_t readAvailable(int fd, char* buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        const ssize_t got = read(fd, buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    return filled;
}

void signalEvent(int eventFd) {
    const uint64_t one = 1;
    while (write(eventFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

} // namespace

// Signals stay with the session's thread, which is where the program's
// handlers expect them, so the reader starts with all of them blocked.
bool OutputReader::start() {
    pieces_.reset(new (std::nothrow) Piece[pieceCount]);
    ready_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (pieces_ == nullptr || ready_ < 0 || wake_ < 0) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    running_ = pthread_create(&thread_, &attributes, &OutputReader::threadMain, this) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    return running_;
}

OutputReader::~OutputReader() {
    if (running_) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            abandoned_ = true;
        }
        handedBack_.notify_one();
        signalEvent(wake_);
        pthread_join(thread_, nullptr);
    }
    closeFd(ready_);
    closeFd(wake_);
}

void* OutputReader::threadMain(void* self) {
    static_cast<OutputReader*>(self)->readLoop();
    return nullptr;
}

// Once finishing, a read that finds nothing is the end: the command is
// gone, and the terminal holds all it wrote.
void OutputReader::readLoop() {
    for (;;) {
        Piece* piece = pieceToFill();
        if (piece == nullptr) return;
        const bool finishing = finishing_.load();
        if (!finishing) awaitOutput();
        piece->size = readAvailable(terminalFd_, piece->bytes, sizeof piece->bytes);
        if (piece->size > 0) {
            publish();
        } else if (finishing) {
            markFinished();
            return;
        }
    }
}

// Waits for a free piece; nullptr once the session has gone.
OutputReader::Piece* OutputReader::pieceToFill() {
    std::unique_lock<std::mutex> lock(mutex_);
    handedBack_.wait(lock, [this] { return abandoned_ || filled_ - taken_ < pieceCount; });
    return abandoned_ ? nullptr : &pieces_[filled_ % pieceCount];
}

void OutputReader::awaitOutput() const {
    pollfd fds[2] = {{terminalFd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}

// The session is told only when it may have run out: when it takes the
// last piece it looks again before it waits.
void OutputReader::publish() {
    bool wasEmpty = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        wasEmpty = filled_ == taken_;
        ++filled_;
    }
    if (wasEmpty) signalEvent(ready_);
}

void OutputReader::markFinished() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    signalEvent(ready_);
}

void OutputReader::clearSignal() {
    uint64_t count = 0;
    while (read(ready_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

const OutputReader::Piece* OutputReader::oldest() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_ != filled_ ? &pieces_[taken_ % pieceCount] : nullptr;
}

void OutputReader::handBack() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++taken_;
    }
    handedBack_.notify_one();
}

bool OutputReader::hasOutput() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_ != filled_;
}

void OutputReader::finishReading() {
    finishing_.store(true);
    signalEvent(wake_);
}

bool OutputReader::finished() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return finished_ && taken_ == filled_;
}
