#include "platform/posix/files/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/common/host_names.h"
#include "platform/posix/fatal_cleanup_posix.h"
#include "platform/posix/write_fully_posix.h"

namespace {

constexpr uint8_t hostDrive = 'C';
constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

FileStatus statusOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP: return FileStatus::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST: return FileStatus::accessDenied;
    case EMFILE:
    case ENFILE: return FileStatus::noFreeHandle;
    case EROFS: return FileStatus::writeProtected;
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK: return FileStatus::sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileStatus::diskFull;
    case ENAMETOOLONG: return FileStatus::nameTooLong;
    case ENODEV:
    case ENXIO: return FileStatus::unknownUnit;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return FileStatus::driveNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return FileStatus::unknownMedia;
#endif
    default: return FileStatus::deviceError;
    }
}

int fdOf(FileHandle handle) { return static_cast<int>(handle); }

// The entry of directory that name finds: the name itself when it exists
// as spelled, else the first in byte order that differs only in letter
// case, so the choice is the same every run. Empty when none does.
FileStatus findEntry(const std::string& directory, const std::string& name, std::string& entry) {
    struct stat status {};
    entry = name;
    if (::lstat((directory + name).c_str(), &status) == 0) return FileStatus::ok;
    entry.clear();
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return statusOf(errno);
    while (const dirent* found = ::readdir(listing)) {
        const std::string candidate = found->d_name;
        if (sameIgnoringCase(candidate, name) && (entry.empty() || candidate < entry)) entry = candidate;
    }
    ::closedir(listing);
    return FileStatus::ok;
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool workingDirectory(std::string& directory) {
    std::vector<char> room(256);
    while (::getcwd(room.data(), room.size()) == nullptr) {
        if (errno != ERANGE) return false;
        room.resize(room.size() * 2);
    }
    directory = room.data();
    return true;
}

uint16_t depthOf(const std::string& directory) {
    uint16_t depth = 0;
    for (size_t i = 0; i < directory.size(); ++i) {
        if (directory[i] != '/' && (i == 0 || directory[i - 1] == '/')) ++depth;
    }
    return depth;
}

// Where the name starts, ending in "/": the root, or the working directory
// with levelsUp of its last components taken off.
FileStatus startDirectory(const FilePath& path, std::string& start) {
    start = "/";
    if (path.fromRoot) return FileStatus::ok;
    if (!workingDirectory(start)) return statusOf(errno);
    for (uint16_t up = 0; up < path.levelsUp && start.size() > 1; ++up) {
        start.erase(start.find_last_of('/', start.size() - 1));
        if (start.empty()) start = "/";
    }
    if (start.back() != '/') start += '/';
    return FileStatus::ok;
}

// Whether another program holds the file with a lock of either kind the
// system has: flock's whole-file lock, or a record lock (fcntl, lockf).
// Both are taken here in their turn, so the file is held against others
// until it is closed.
bool lockedByAnother(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return true;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES);
}

// Makes a freshly opened descriptor a handle: a plain file, small enough
// for 32-bit positions, held against other writers that lock it too.
FileStatus takeOpened(int fd, FileHandle& handle) {
    struct stat status {};
    FileStatus result = FileStatus::ok;
    if (::fstat(fd, &status) != 0) result = statusOf(errno);
    else if (!S_ISREG(status.st_mode) || status.st_size > 0xFFFFFFFFll || fd > 0xFFFF)
        result = FileStatus::accessDenied;
    else if (lockedByAnother(fd)) result = FileStatus::sharingViolation;
    if (result != FileStatus::ok) {
        ::close(fd);
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = static_cast<FileHandle>(fd);
    return FileStatus::ok;
}

// ------------------------------------------------- a line not yet whole

// What puts back the one file being written should a signal end the
// program before its line is whole. It is read by the signal handler, so
// it is a plain record made ready before it is armed. A file created by
// the append is removed, by its path, from its creation until its line is
// whole or it has been removed; an existing one, while the line is being
// written and until it is closed, gets back its length and the bytes
// from the write position on that the line overwrites.
struct UnfinishedFile {
    static constexpr size_t keptCapacity = 256;
    volatile sig_atomic_t armed = 0;
    bool created = false;
    int fd = -1;
    char path[4096] = {};
    off_t length = 0;
    off_t writeAt = 0;
    unsigned char kept[keptCapacity] = {};
    size_t keptCount = 0;
};
UnfinishedFile unfinished;

void putBackUnfinished() {
    if (unfinished.armed == 0) return;
    unfinished.armed = 0;
    if (unfinished.created) {
        ::unlink(unfinished.path);
        return;
    }
    // At a fatal end nothing more can be done about a write that fails:
    // the cut below still takes the file back to its length.
    if (unfinished.keptCount > 0) {
        [[maybe_unused]] const ssize_t restored =
            ::pwrite(unfinished.fd, unfinished.kept, unfinished.keptCount, unfinished.writeAt);
    }
    [[maybe_unused]] const int cut = ::ftruncate(unfinished.fd, unfinished.length);
}

void armUnfinished() {
    unfinished.armed = 1;
    fatal_cleanup::set(&putBackUnfinished);
}

void disarmUnfinished() {
    unfinished.armed = 0;
    fatal_cleanup::set(nullptr);
}

void noteCreated(int fd, const std::string& host) {
    disarmUnfinished();
    if (host.size() >= sizeof unfinished.path) return;
    std::memcpy(unfinished.path, host.c_str(), host.size() + 1);
    unfinished.created = true;
    unfinished.fd = fd;
    armUnfinished();
}

// An existing file, about to take count bytes at its position.
void noteExisting(int fd, size_t count) {
    if (unfinished.armed != 0 && unfinished.fd == fd) return; // created by us: removed as a whole
    disarmUnfinished();
    struct stat status {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::fstat(fd, &status) != 0) return;
    unfinished.created = false;
    unfinished.fd = fd;
    unfinished.length = status.st_size;
    unfinished.writeAt = at;
    const off_t overwritten = status.st_size - at < static_cast<off_t>(count) ? status.st_size - at
                                                                              : static_cast<off_t>(count);
    const size_t wanted = overwritten > 0 ? static_cast<size_t>(overwritten) : 0;
    if (wanted > UnfinishedFile::keptCapacity) return; // cannot be put back: no record at all
    const ssize_t got = wanted > 0 ? ::pread(fd, unfinished.kept, wanted, at) : 0;
    if (got != static_cast<ssize_t>(wanted)) return;
    unfinished.keptCount = wanted;
    armUnfinished();
}

// Both pieces, again after a signal and on after a short write.
WriteResult writeBoth(int fd, const uint8_t* bytes, size_t count, const uint8_t* end, size_t endCount) {
    size_t done = 0;
    const size_t total = count + endCount;
    while (done < total) {
        iovec pieces[2];
        int used = 0;
        if (done < count) pieces[used++] = iovec{const_cast<uint8_t*>(bytes + done), count - done};
        const size_t endDone = done > count ? done - count : 0;
        pieces[used++] = iovec{const_cast<uint8_t*>(end + endDone), endCount - endDone};
        const ssize_t n = ::writev(fd, pieces, used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return WriteResult{done, errno};
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return WriteResult{done, 0};
}

} // namespace

uint8_t PosixFileSystem::currentDrive() const { return hostDrive; }

bool PosixFileSystem::driveExists(uint8_t drive) const { return drive == hostDrive; }

uint16_t PosixFileSystem::currentDirectoryDepth(uint8_t drive) const {
    std::string directory;
    if (drive != hostDrive || !workingDirectory(directory)) return 0;
    return depthOf(directory);
}

FileStatus hostPathOf(const FilePath& path, std::string& host) {
    // A full name on a drive there is not: its folder is not found, as DOS
    // answers (a relative one is refused before the file is looked at).
    if (path.drive != hostDrive) return FileStatus::pathNotFound;
    std::string directory;
    if (FileStatus status = startDirectory(path, directory); status != FileStatus::ok) return status;
    const std::vector<std::string> names = hostNamesOf(path.components);
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        std::string entry;
        if (FileStatus status = findEntry(directory, names[i], entry); status != FileStatus::ok) return status;
        if (entry.empty() || !isDirectory(directory + entry)) return FileStatus::pathNotFound;
        directory += entry + "/";
    }
    host = directory;
    if (names.empty()) return FileStatus::ok;
    std::string entry;
    if (FileStatus status = findEntry(directory, names.back(), entry); status != FileStatus::ok) return status;
    host += entry.empty() ? names.back() : entry;
    return FileStatus::ok;
}

// A file without any write permission counts as read-only even where the
// host would let this process write it, as it would for root. Anything but
// a plain file is refused before it is opened, since opening a pipe
// releases its waiting reader and opening a device can set it going; what
// is opened after all (the entry changed in between) is refused by fstat.
FileStatus PosixFileSystem::open(const FilePath& path, FileHandle& handle) {
    std::string host;
    if (FileStatus status = hostPathOf(path, host); status != FileStatus::ok) return status;
    struct stat status {};
    if (::stat(host.c_str(), &status) == 0 && (!S_ISREG(status.st_mode) || (status.st_mode & anyWrite) == 0)) {
        return FileStatus::accessDenied;
    }
    const int fd = ::open(host.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileStatus::fileNotFound : statusOf(errno);
    return takeOpened(fd, handle);
}

FileStatus PosixFileSystem::create(const FilePath& path, FileHandle& handle) {
    std::string host;
    if (FileStatus status = hostPathOf(path, host); status != FileStatus::ok) return status;
    const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
        noteCreated(fd, host);
        return takeOpened(fd, handle);
    }
    if (errno == EEXIST) return FileStatus::alreadyExists;
    // The host's nearest sign of a directory without room for one more entry.
    if (errno == ENOSPC || errno == EDQUOT) return FileStatus::directoryFull;
    return statusOf(errno);
}

FileStatus PosixFileSystem::size(FileHandle handle, uint32_t& bytes) {
    struct stat status {};
    if (::fstat(fdOf(handle), &status) != 0) return statusOf(errno);
    bytes = static_cast<uint32_t>(status.st_size);
    return FileStatus::ok;
}

FileStatus PosixFileSystem::seek(FileHandle handle, uint32_t position) {
    if (::lseek(fdOf(handle), static_cast<off_t>(position), SEEK_SET) < 0) return statusOf(errno);
    return FileStatus::ok;
}

FileStatus PosixFileSystem::read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) {
    got = 0;
    while (got < count) {
        const ssize_t n = ::read(fdOf(handle), into + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return statusOf(errno);
        if (n == 0) break;
        got = static_cast<uint16_t>(got + n);
    }
    return FileStatus::ok;
}

FileStatus PosixFileSystem::write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) {
    const WriteResult result = writeFully(fdOf(handle), bytes, count);
    written = static_cast<uint16_t>(result.written);
    return result.error != 0 ? statusOf(result.error) : FileStatus::ok;
}

FileStatus PosixFileSystem::writeLine(FileHandle handle, const uint8_t* bytes, uint16_t count, const uint8_t* end,
                                      uint16_t endCount, uint16_t& written) {
    noteExisting(fdOf(handle), static_cast<size_t>(count) + endCount);
    const WriteResult result = writeBoth(fdOf(handle), bytes, count, end, endCount);
    written = static_cast<uint16_t>(result.written);
    if (result.error == 0 && result.written == static_cast<size_t>(count) + endCount) disarmUnfinished();
    return result.error != 0 ? statusOf(result.error) : FileStatus::ok;
}

FileStatus PosixFileSystem::setLength(FileHandle handle, uint32_t length) {
    if (::ftruncate(fdOf(handle), static_cast<off_t>(length)) != 0) return statusOf(errno);
    return FileStatus::ok;
}

// The descriptor is gone after close even when it reports an error.
FileStatus PosixFileSystem::close(FileHandle handle) {
    if (unfinished.fd == fdOf(handle) && !unfinished.created) disarmUnfinished();
    if (unfinished.fd == fdOf(handle)) unfinished.fd = -1; // a created file goes by its path
    if (::close(fdOf(handle)) != 0 && errno != EINTR) return statusOf(errno);
    return FileStatus::ok;
}

FileStatus PosixFileSystem::remove(const FilePath& path) {
    std::string host;
    if (FileStatus status = hostPathOf(path, host); status != FileStatus::ok) return status;
    if (unfinished.created && host == unfinished.path) disarmUnfinished();
    if (::unlink(host.c_str()) != 0) return statusOf(errno);
    return FileStatus::ok;
}
