// The file services of DOS (INT 21h) for appendLine. A disk error does not
// ask the user abort, retry or fail: Portalix's critical-error handler
// fails the call and keeps the error, which then decides the status.
// Handles are DOS's file handles.
#pragma once
#include <stdint.h>

#include "console/file_system.h"

struct DosRegisters;

class DosFileSystem final : public FileSystem {
public:
    uint8_t currentDrive() const override;
    bool driveExists(uint8_t drive) const override;
    uint16_t currentDirectoryDepth(uint8_t drive) const override;

    FileStatus open(const FilePath& path, FileHandle& handle) override;
    FileStatus create(const FilePath& path, FileHandle& handle) override;
    FileStatus size(FileHandle handle, uint32_t& bytes) override;
    FileStatus seek(FileHandle handle, uint32_t position) override;
    FileStatus read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) override;
    FileStatus write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) override;
    FileStatus setLength(FileHandle handle, uint32_t length) override;
    FileStatus close(FileHandle handle) override;
    FileStatus remove(const FilePath& path) override;

private:
    // A handle from open or create, kept only when it is a file on a disk.
    FileStatus takeHandle(const DosRegisters& opened, FileStatus status, FileHandle& handle);
};
