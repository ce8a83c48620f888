// The file services on a POSIX host. The host's whole tree is drive C:,
// its root the host's "/", its current directory the process's working
// directory; no other drive exists. Each component of a name finds an
// existing entry without regard to letter case, and a new file gets the
// upper-case 8.3 name. Handles are the host's file descriptors.
#pragma once
#include <cstdint>
#include <string>

#include "console/file_system.h"

class PosixFileSystem final : public FileSystem {
public:
    PosixFileSystem() = default;

    uint8_t currentDrive() const override;
    bool driveExists(uint8_t drive) const override;
    uint16_t currentDirectoryDepth(uint8_t drive) const override;

    FileStatus open(const FilePath& path, FileHandle& handle) override;
    FileStatus create(const FilePath& path, FileHandle& handle) override;
    FileStatus size(FileHandle handle, uint32_t& bytes) override;
    FileStatus seek(FileHandle handle, uint32_t position) override;
    FileStatus read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) override;
    FileStatus write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) override;
    // One writev. Until the line is whole, a signal that ends the program
    // first puts the file back: one this object created is removed, an
    // existing one gets back its length and the bytes the line overwrote.
    FileStatus writeLine(FileHandle handle, const uint8_t* bytes, uint16_t count, const uint8_t* end,
                         uint16_t endCount, uint16_t& written) override;
    FileStatus setLength(FileHandle handle, uint32_t length) override;
    FileStatus close(FileHandle handle) override;
    FileStatus remove(const FilePath& path) override;
};

// The host path a name stands for: existing entries as the host spells
// them, a missing last component in its 8.3 form. The shipped interpreter
// finds the game's file arguments with it too.
FileStatus hostPathOf(const FilePath& path, std::string& host);
