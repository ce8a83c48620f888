/*
 * Runs a program on its own pseudo-terminal and collects its output with as little work as
 * possible between reads. The constructor opens the terminal, sizes it and spawns the child on its
 * slave side; readSome then takes bytes from the master until the slave side is closed, noting the
 * time of each successful read. Capture lets those reads land directly in its ring buffer. Reaping
 * happens once, through wait or through kill, and the destructor kills a child that was not yet
 * reaped. Failures in setting up end the whole benchmark with status 2.
 */
#include "bench/harness/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// Prints the text for errno, so errno must still hold the failed call's error.
[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(2);
}

// A fresh pseudo-terminal of 80x25: the master, and the slave's path for
// the child to open as its controlling terminal.
int openPty(std::string& slave_path) {
    // Close-on-exec keeps the master out of the child, and O_NOCTTY keeps this terminal from
    // becoming the benchmark's own controlling one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) fail("posix_openpt");
    slave_path = ptsname(master);
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    // Set through a slave opened once, as the size lives on the terminal.
    const int slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0 || ioctl(slave, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
    close(slave);
    return master;
}

// The pointers borrow from the strings, which must outlive the result and stay unchanged; the null
// at the end is what exec expects.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

PtyProgram::PtyProgram(const Spawn& spawn) {
    std::string slave_path;
    master_ = openPty(slave_path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened without O_NOCTTY by the leader of a new session, the slave becomes the child's
    // controlling terminal. Output and errors are then duplicates of it.
    posix_spawn_file_actions_addopen(&actions, 0, slave_path.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    if (!spawn.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, spawn.directory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv = pointers(spawn.argv);
    std::vector<char*> environment = pointers(spawn.environment);
    started_ns_ = nowNs();
    const int error = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environment.data());
    // Until something is read the last read equals the start, so the elapsed time is zero.
    last_read_ns_ = started_ns_;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // posix_spawn returns its error instead of setting errno, which fail reads.
        errno = error;
        fail(spawn.argv[0].c_str());
    }
}

PtyProgram::~PtyProgram() {
    kill();
    if (master_ >= 0) close(master_);
}

ssize_t PtyProgram::readSome(char* buffer, size_t size, int timeout_ms) {
    if (eof_) return -1;
    if (timeout_ms >= 0) {
        pollfd ready{master_, POLLIN, 0};
        const int polled = poll(&ready, 1, timeout_ms);
        if (polled == 0) return 0;
        // An interrupted poll counts as nothing having come, so the caller may simply try again.
        if (polled < 0) return errno == EINTR ? 0 : -1;
    }
    const ssize_t got = read(master_, buffer, size);
    if (got <= 0) { // EIO: every slave side is closed
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
        // The end is remembered: later calls return -1 without touching the terminal.
        eof_ = true;
        return -1;
    }
    last_read_ns_ = nowNs();
    return got;
}

// Loops because a terminal may take only part of the bytes at once; an error other than an
// interruption drops the rest.
void PtyProgram::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(master_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
}

// Only the first call reaps and fills usage; later ones return the stored status and leave usage
// as it was.
int PtyProgram::wait(rusage* usage) {
    if (reaped_) return status_;
    rusage ignored{};
    while (wait4(pid_, &status_, 0, usage != nullptr ? usage : &ignored) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status_;
}

void PtyProgram::kill() {
    // Once reaped, the process number may belong to another process, so no signal goes to it.
    if (reaped_ || pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    wait();
}

Capture::Capture(size_t capacity) : capacity_(capacity) {
    void* mapped = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) fail("mmap");
    data_ = static_cast<char*>(mapped);
}

Capture::~Capture() { munmap(data_, capacity_); }

ssize_t Capture::readFrom(PtyProgram& program, int timeout_ms) {
    // Reads only up to the buffer's end, never around it. With a capacity of 8 and at_ at 6, at
    // most 2 bytes are taken and at_ returns to 0, so the room offered is never zero.
    const ssize_t got = program.readSome(data_ + at_, capacity_ - at_, timeout_ms);
    if (got <= 0) return got;
    at_ += static_cast<size_t>(got);
    total_ += static_cast<uint64_t>(got);
    if (at_ == capacity_) at_ = 0;
    return got;
}

std::string Capture::tail() const {
    // An exactly full buffer has at_ back at 0, hence the test of total_. Beyond that at_ marks
    // the oldest byte: with capacity 8 and 11 bytes read, it is 3, and the tail is bytes 3 to 7,
    // then 0 to 2.
    if (total_ <= capacity_) return std::string(data_, at_ == 0 && total_ > 0 ? capacity_ : at_);
    return std::string(data_ + at_, capacity_ - at_) + std::string(data_, at_);
}

} // namespace bench
