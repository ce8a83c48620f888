// A program on a pseudo-terminal of 80x25 of its own, in a session of its
// own, so that the terminal is its controlling one. The clock is read just
// before the spawn; reading is nothing but read(2) into the caller's
// buffer, so that a timed run costs the benchmark no work of its own.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

constexpr int rows = 25;
constexpr int columns = 80;

// CLOCK_MONOTONIC in nanoseconds.
int64_t nowNs();

struct Spawn {
    std::vector<std::string> argv;
    std::vector<std::string> environment; // NAME=value
    std::string directory;                // empty: the benchmark's own
};

class PtyProgram {
public:
    explicit PtyProgram(const Spawn& spawn);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Reads what is there into buffer, waiting at most timeout_ms for it:
    // the bytes read, 0 when nothing came in time, -1 at the end (every
    // slave side closed). A negative timeout_ms waits in read(2) itself,
    // with no poll(2) before it: one system call a read, for a floor that
    // reads as fast as a reader can. lastReadNs() is the clock right after
    // a read.
    ssize_t readSome(char* buffer, size_t size, int timeout_ms);
    void send(std::string_view bytes);
    // Reaps the program (blocking); its status, and its resource usage
    // with the children it waited for.
    int wait(rusage* usage = nullptr);
    void kill();

    int64_t startedNs() const { return started_ns_; }
    int64_t lastReadNs() const { return last_read_ns_; }
    pid_t pid() const { return pid_; }
    bool ended() const { return eof_; }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    int64_t started_ns_ = 0;
    int64_t last_read_ns_ = 0;
    bool eof_ = false;
    bool reaped_ = false;
    int status_ = 0;
};

// Where a benchmark's output goes while it is timed: a buffer reserved up
// front (its pages taken only as bytes arrive) that keeps the last
// `capacity` bytes when more come.
class Capture {
public:
    explicit Capture(size_t capacity);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // One read from the program into the buffer; as PtyProgram::readSome.
    ssize_t readFrom(PtyProgram& program, int timeout_ms);
    // Everything, or the last capacity bytes where more came.
    std::string tail() const;
    uint64_t total() const { return total_; }

private:
    char* data_ = nullptr;
    size_t capacity_ = 0;
    size_t at_ = 0;
    uint64_t total_ = 0;
};

} // namespace bench
