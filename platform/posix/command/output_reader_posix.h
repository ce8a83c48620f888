// The command's output, read off its pseudo-terminal into pieces for
// the session to hand to the emulator.
#pragma once
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// The command's output, read off the terminal by a thread of its own. The
// terminal hands out at most a few KiB a read; in a flood the reads take
// a third as long again as the emulator's work on what they bring, and
// between the emulator's turns they also leave it with cold caches. Done
// beside it, they cost the run next to nothing. The thread touches only
// the terminal and the pieces it fills, one at a time, in turn; the
// session takes them in the same order. With every piece full, the thread
// waits, and the command, on a full terminal, with it.
class OutputReader {
public:
    // Each piece takes several reads in a flood; together they are what
    // the thread may read ahead of the emulator.
    static constexpr size_t pieceBytes = 16 * 1024;
    static constexpr uint32_t pieceCount = 4;
    struct Piece {
        char bytes[pieceBytes]{};
        size_t size = 0;
    };

    explicit OutputReader(int terminalFd) : terminalFd_(terminalFd) {}
    ~OutputReader();
    OutputReader(const OutputReader&) = delete;
    OutputReader& operator=(const OutputReader&) = delete;

    // False when there is no memory or no thread for it.
    bool start();
    // Readable when pieces have come since clearSignal, or the end.
    int signal() const { return ready_; }
    void clearSignal();
    // The oldest piece read and not yet handed back; nullptr when none is.
    const Piece* oldest();
    void handBack();
    bool hasOutput();
    // The command has ended: what it left is read, then the thread stops.
    void finishReading();
    bool finished();

private:
    static void* threadMain(void* self);
    void readLoop();
    Piece* pieceToFill();
    void awaitOutput() const;
    void publish();
    void markFinished();

    int terminalFd_ = -1;
    int ready_ = -1; // raised by the thread for the session
    int wake_ = -1;  // raised by the session for the thread
    std::unique_ptr<Piece[]> pieces_;
    pthread_t thread_{};
    bool running_ = false;
    std::mutex mutex_;
    std::condition_variable handedBack_;
    // Pieces filled and taken so far; piece n is pieces_[n % pieceCount].
    uint32_t filled_ = 0;
    uint32_t taken_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
    std::atomic<bool> finishing_{false};
};
