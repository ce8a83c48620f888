// The file services appendLine is made of: a few primitives in the manner
// of the PC's disk system. Each answers with a status, which appendLine
// turns into its failure; none of them raises a failure itself.
#pragma once
#include <stdint.h>

#include "console/file_name.h"

enum class FileStatus : uint8_t {
    ok,
    fileNotFound,     // the last component names nothing
    pathNotFound,     // a directory of the path is missing or is not a directory
    accessDenied,     // read-only, a directory, not a plain file, any other refusal
    noFreeHandle,     // too many files open
    sharingViolation, // another program holds the file or a lock on it
    writeProtected,   // the disk or file system takes no writes
    directoryFull,    // no room for one more entry
    diskFull,
    driveNotReady,
    unknownUnit,
    unknownMedia,
    writeFault,
    deviceError, // any other disk or device error
    nameTooLong, // the host cannot hold the name it maps to
    noSuchDrive,
    alreadyExists, // create: another program made a file of that name meanwhile
};

enum class FileHandle : uint16_t {};

class FileSystem {
public:
    // 'A' to 'Z'.
    virtual uint8_t currentDrive() const = 0;
    virtual bool driveExists(uint8_t drive) const = 0;
    // How many ".." the drive's current directory allows before the root.
    virtual uint16_t currentDirectoryDepth(uint8_t drive) const = 0;

    // Opens an existing plain file for reading and writing, at its first byte.
    virtual FileStatus open(const FilePath& path, FileHandle& handle) = 0;
    // Creates a new empty file with normal attributes, open for reading and
    // writing; a file of that name must not exist yet (alreadyExists when
    // one has come since open found none).
    virtual FileStatus create(const FilePath& path, FileHandle& handle) = 0;
    virtual FileStatus size(FileHandle handle, uint32_t& bytes) = 0;
    virtual FileStatus seek(FileHandle handle, uint32_t position) = 0;
    // Up to count bytes from the position on; fewer only at the end of the file.
    virtual FileStatus read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) = 0;
    // count (never 0) bytes at the position. written tells how many landed,
    // also on failure; fewer than count with status ok means the disk is full.
    virtual FileStatus write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) = 0;
    // count bytes (maybe 0) and then endCount more, a line and its end, as
    // one write where the host has one, so that a signal ending the program
    // cannot leave the line without its end; otherwise as write, with
    // written counting both. Hosts without signals write them in turn.
    virtual FileStatus writeLine(FileHandle handle, const uint8_t* bytes, uint16_t count, const uint8_t* end,
                                 uint16_t endCount, uint16_t& written) {
        written = 0;
        if (count > 0) {
            const FileStatus status = write(handle, bytes, count, written);
            if (status != FileStatus::ok || written < count) return status;
        }
        uint16_t more = 0;
        const FileStatus status = write(handle, end, endCount, more);
        written = static_cast<uint16_t>(written + more);
        return status;
    }
    // Cuts the file to length bytes; only used to put a file back as it was.
    virtual FileStatus setLength(FileHandle handle, uint32_t length) = 0;
    // The handle is gone afterwards, whatever the status says.
    virtual FileStatus close(FileHandle handle) = 0;
    virtual FileStatus remove(const FilePath& path) = 0;

protected:
    ~FileSystem() = default;
};
