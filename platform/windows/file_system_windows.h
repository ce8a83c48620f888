// The file services on Windows. A PC name is a Windows name: its drive is
// the drive of that letter, a relative name starts in the drive's current
// folder, and the file system finds names without regard to letter case;
// a new file gets the upper-case 8.3 name. Devices (CON, NUL and the
// like) are not files here. Handles are slots of a small table of the
// system's handles. A disk error (no disk in the drive, a disk the system
// cannot read) comes back as a status, never as the system's message box.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "console/file_system.h"

class WindowsFileSystem final : public FileSystem {
public:
    WindowsFileSystem();
    ~WindowsFileSystem();
    WindowsFileSystem(const WindowsFileSystem&) = delete;
    WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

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

    // The Windows status of a failed call as the PC's disk system has it.
    static FileStatus statusOf(DWORD error);

private:
    static constexpr uint16_t slotCount = 8;

    FileStatus openWith(const FilePath& path, DWORD disposition, FileHandle& handle);
    HANDLE systemHandle(FileHandle handle) const;

    HANDLE slots_[slotCount] = {};
    DWORD previousErrorMode_ = 0;
};
