// Appending one line to a named file. The file is open only inside the
// call, and no path out of it, failures included, leaves it open.
#include "console/console.h"
#include "console/file_system.h"

namespace {

// An end-of-file mark counts only near the end; older text editors padded
// the last record with it, and the new line goes in its place.
constexpr uint16_t tailBytes = 128;
constexpr uint8_t endOfFileMark = 26;
constexpr uint8_t lineEnd[] = {13, 10};

Failure failureFor(FileStatus status) {
    switch (status) {
    case FileStatus::ok:
    case FileStatus::deviceError: return Failure::deviceIoError;
    case FileStatus::fileNotFound:
    case FileStatus::pathNotFound: return Failure::pathNotFound;
    case FileStatus::accessDenied:
    case FileStatus::alreadyExists:
    case FileStatus::noFreeHandle: return Failure::pathFileAccessError;
    case FileStatus::sharingViolation:
    case FileStatus::writeProtected: return Failure::permissionDenied;
    case FileStatus::directoryFull: return Failure::tooManyFiles;
    case FileStatus::diskFull: return Failure::diskFull;
    case FileStatus::driveNotReady: return Failure::diskNotReady;
    case FileStatus::unknownUnit:
    case FileStatus::noSuchDrive: return Failure::deviceUnavailable;
    case FileStatus::unknownMedia: return Failure::diskMediaError;
    case FileStatus::writeFault: return Failure::deviceFault;
    case FileStatus::nameTooLong: return Failure::badFileName;
    }
    return Failure::deviceIoError;
}

// One appendLine call. It remembers what the line is about to overwrite,
// so that a write that fails half-way can put the file back as it was.
class LineAppender {
public:
    LineAppender(FileSystem& files, FailureSite site) : files_(files), site_(site) {}

    void append(const Text& fileName, const Text& text) {
        makeFullPath(fileName);
        openOrCreate();
        findWritePosition();
        writeLine(text);
        const FileStatus closed = files_.close(handle_);
        if (closed != FileStatus::ok) raiseFailure(failureFor(closed), site_);
    }

private:
    void makeFullPath(const Text& fileName) {
        const NameVerdict verdict = normaliseFileName(fileName, files_.currentDrive(), path_, site_);
        if (verdict == NameVerdict::empty) raiseFailure(Failure::badFileNameOrNumber, site_);
        if (verdict == NameVerdict::bad) raiseFailure(Failure::badFileName, site_);
        if (path_.fromRoot) return;
        if (!files_.driveExists(path_.drive)) raiseFailure(Failure::deviceUnavailable, site_);
        if (path_.levelsUp > files_.currentDirectoryDepth(path_.drive)) {
            raiseFailure(Failure::badFileName, site_);
        }
    }

    // A file that another program creates between the two steps is its
    // file: the line goes at its end, and a failure leaves it in place.
    void openOrCreate() {
        FileStatus status = files_.open(path_, handle_);
        if (status == FileStatus::fileNotFound) {
            status = files_.create(path_, handle_);
            created_ = true;
        }
        if (status == FileStatus::alreadyExists) {
            status = files_.open(path_, handle_);
            created_ = false;
        }
        if (status != FileStatus::ok) raiseFailure(failureFor(status), site_);
    }

    // Reads the last bytes, keeps those from the first end-of-file mark on,
    // and stands at that mark, or at the end when there is none.
    void findWritePosition() {
        check(files_.size(handle_, oldLength_));
        writeAt_ = oldLength_;
        if (oldLength_ == 0) return;
        const uint32_t tailStart = oldLength_ > tailBytes ? oldLength_ - tailBytes : 0;
        check(files_.seek(handle_, tailStart));
        uint16_t got = 0;
        check(files_.read(handle_, tail_, static_cast<uint16_t>(oldLength_ - tailStart), got));
        uint16_t mark = 0;
        while (mark < got && tail_[mark] != endOfFileMark) ++mark;
        if (mark == got) return;
        writeAt_ = tailStart + mark;
        keptFrom_ = mark;
        keptCount_ = static_cast<uint16_t>(got - mark);
        check(files_.seek(handle_, writeAt_));
    }

    // The text and its line end in one write: nothing can land between them.
    void writeLine(const Text& text) {
        uint16_t written = 0;
        const FileStatus status =
            files_.writeLine(handle_, text.bytes(), text.length(), lineEnd, sizeof lineEnd, written);
        if (status != FileStatus::ok) putBackAndFail(failureFor(status));
        if (written < text.length() + sizeof lineEnd) putBackAndFail(Failure::diskFull);
    }

    // Before anything was written there is nothing to put back.
    void check(FileStatus status) {
        if (status != FileStatus::ok) abandon(failureFor(status));
    }

    // Best effort: the failure that brought us here is the one reported.
    [[noreturn]] void putBackAndFail(Failure failure) {
        if (created_) abandon(failure);
        if (files_.seek(handle_, writeAt_) == FileStatus::ok && keptCount_ > 0) {
            uint16_t written = 0;
            files_.write(handle_, tail_ + keptFrom_, keptCount_, written);
        }
        files_.setLength(handle_, oldLength_);
        abandon(failure);
    }

    // A file this call created goes again, so a failure leaves no trace of it.
    [[noreturn]] void abandon(Failure failure) {
        files_.close(handle_);
        if (created_) files_.remove(path_);
        raiseFailure(failure, site_);
    }

    FileSystem& files_;
    FailureSite site_;
    FilePath path_{};
    FileHandle handle_{};
    bool created_ = false;
    uint32_t oldLength_ = 0;
    uint32_t writeAt_ = 0;
    uint8_t tail_[tailBytes] = {};
    uint16_t keptFrom_ = 0;
    uint16_t keptCount_ = 0;
};

} // namespace

void Console::appendLine(const Text& fileName, const Text& text, FailureSite site) {
    LineAppender(platform_.files, site).append(fileName, text);
}
