/*
 * Turns file requests into Win32 calls. A path becomes a Windows name, openWith puts the opened
 * file in the first free entry of slots_, and later calls find it again through systemHandle by
 * the number handed out. Windows errors go through statusOf, which needs GetLastError read before
 * another system call replaces it. Reading, writing and seeking share the one position Windows
 * keeps for each open file.
 */
#include "platform/windows/file_system_windows.h"

#include "platform/windows/path_mapping.h"

namespace {

// The drive's current folder, as the console keeps one for each drive.
std::wstring currentFolderOf(uint8_t drive) {
    // A letter and colon without a backslash mean the current folder on that drive, so "C:" may
    // come back as C:\WORK. If the call fails or the answer does not fit, the drive's root stands
    // in.
    const wchar_t name[3] = {static_cast<wchar_t>(drive), L':', L'\0'};
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetFullPathNameW(name, MAX_PATH + 1, folder, nullptr);
    if (length == 0 || length > MAX_PATH) return std::wstring(name) + L"\\";
    return std::wstring(folder, length);
}

// Gives 0 for a folder without a drive letter, such as a network name beginning with two
// backslashes; c:\work gives 'C'.
uint8_t driveLetterOf(const std::wstring& folder) {
    if (folder.size() < 2 || folder[1] != L':') return 0;
    wchar_t letter = folder[0];
    if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
    return letter >= L'A' && letter <= L'Z' ? static_cast<uint8_t>(letter) : 0;
}

std::wstring windowsPath(const FilePath& path) {
    return windowsPathOf(path, path.fromRoot ? std::wstring() : currentFolderOf(path.drive));
}

// A read-only file is refused whoever asks: under Wine a program run as
// root could write it.
bool isWritablePlainFile(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    // A file of 4 GB or more is refused below as well, since size and seek deal in 32-bit numbers.
    constexpr DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    return GetFileInformationByHandle(file, &information) && (information.dwFileAttributes & notPlain) == 0 &&
           information.nFileSizeHigh == 0;
}

} // namespace

// Only this thread's mode: a command started meanwhile inherits the
// process's, the user's own, and gets the system's message box there.
WindowsFileSystem::WindowsFileSystem() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousErrorMode_); }

WindowsFileSystem::~WindowsFileSystem() {
    for (HANDLE& slot : slots_) {
        if (slot != nullptr) CloseHandle(slot);
        slot = nullptr;
    }
    // The error mode belongs to a thread, so this restores it only on the thread that ran the
    // constructor.
    SetThreadErrorMode(previousErrorMode_, nullptr);
}

FileStatus WindowsFileSystem::statusOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return FileStatus::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY: return FileStatus::pathNotFound;
    case ERROR_ACCESS_DENIED: return FileStatus::accessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileStatus::alreadyExists;
    case ERROR_TOO_MANY_OPEN_FILES: return FileStatus::noFreeHandle;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileStatus::sharingViolation;
    case ERROR_WRITE_PROTECT: return FileStatus::writeProtected;
    case ERROR_CANNOT_MAKE: return FileStatus::directoryFull;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileStatus::diskFull;
    case ERROR_NOT_READY: return FileStatus::driveNotReady;
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST: return FileStatus::unknownUnit;
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA: return FileStatus::unknownMedia;
    case ERROR_WRITE_FAULT: return FileStatus::writeFault;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: return FileStatus::nameTooLong;
    case ERROR_INVALID_DRIVE: return FileStatus::noSuchDrive;
    default: return FileStatus::deviceError;
    }
}

uint8_t WindowsFileSystem::currentDrive() const {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, folder);
    // A length above MAX_PATH is the size Windows wanted, with no folder stored, so it counts as a
    // failure. That and a network folder both give C.
    const uint8_t drive = length > 0 && length <= MAX_PATH ? driveLetterOf(folder) : 0;
    return drive != 0 ? drive : 'C';
}

bool WindowsFileSystem::driveExists(uint8_t drive) const {
    // Bit 0 stands for A, so C tests 1 << 2, which is 4. The range check comes first to keep the
    // shift within the mask.
    return drive >= 'A' && drive <= 'Z' && (GetLogicalDrives() & (1u << (drive - 'A'))) != 0;
}

uint16_t WindowsFileSystem::currentDirectoryDepth(uint8_t drive) const { return folderDepth(currentFolderOf(drive)); }

FileStatus WindowsFileSystem::open(const FilePath& path, FileHandle& handle) {
    return openWith(path, OPEN_EXISTING, handle);
}

FileStatus WindowsFileSystem::create(const FilePath& path, FileHandle& handle) {
    return openWith(path, CREATE_NEW, handle);
}

// Other programs may read the file meanwhile, but not write it.
FileStatus WindowsFileSystem::openWith(const FilePath& path, DWORD disposition, FileHandle& handle) {
    // The slot is found before the file is touched, so a full table can't leave a newly created
    // file behind.
    uint16_t slot = 0;
    while (slot < slotCount && slots_[slot] != nullptr) ++slot;
    if (slot == slotCount) return FileStatus::noFreeHandle;
    // A full name on a drive that does not exist: its folder is not found,
    // as DOS answers (a relative one is refused before it gets here).
    if (!driveExists(path.drive)) return FileStatus::pathNotFound;
    if (namesDevice(path.components)) return FileStatus::accessDenied;
    const std::wstring name = windowsPath(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return statusOf(GetLastError());
    if (!isWritablePlainFile(file)) {
        CloseHandle(file);
        return FileStatus::accessDenied;
    }
    slots_[slot] = file;
    // Handles count from 1: slot 0 is handle 1, and 0 never names an open file.
    handle = static_cast<FileHandle>(slot + 1);
    return FileStatus::ok;
}

// A number out of range or a free slot gives nullptr; the Windows calls then fail with an invalid
// handle, which statusOf reports as deviceError.
HANDLE WindowsFileSystem::systemHandle(FileHandle handle) const {
    const auto slot = static_cast<uint16_t>(handle);
    return slot >= 1 && slot <= slotCount ? slots_[slot - 1] : nullptr;
}

FileStatus WindowsFileSystem::size(FileHandle handle, uint32_t& bytes) {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(systemHandle(handle), &length)) return statusOf(GetLastError());
    bytes = static_cast<uint32_t>(length.QuadPart);
    return FileStatus::ok;
}

FileStatus WindowsFileSystem::seek(FileHandle handle, uint32_t position) {
    LARGE_INTEGER to{};
    to.QuadPart = position;
    if (!SetFilePointerEx(systemHandle(handle), to, nullptr, FILE_BEGIN)) return statusOf(GetLastError());
    return FileStatus::ok;
}

FileStatus WindowsFileSystem::read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) {
    got = 0;
    // ReadFile may give less than asked, so this goes on until count is reached or a read of 0
    // bytes marks the end of the file. Ending early is still ok, and got tells how much arrived.
    while (got < count) {
        DWORD n = 0;
        if (!ReadFile(systemHandle(handle), into + got, count - got, &n, nullptr)) return statusOf(GetLastError());
        if (n == 0) break;
        got = static_cast<uint16_t>(got + n);
    }
    return FileStatus::ok;
}

FileStatus WindowsFileSystem::write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) {
    written = 0;
    while (written < count) {
        DWORD n = 0;
        const bool wrote = WriteFile(systemHandle(handle), bytes + written, count - written, &n, nullptr) != 0;
        // Added before the failure check, so written counts the bytes of a failed call too.
        written = static_cast<uint16_t>(written + n);
        if (!wrote) return statusOf(GetLastError());
        if (n == 0) break;
    }
    return FileStatus::ok;
}

FileStatus WindowsFileSystem::setLength(FileHandle handle, uint32_t length) {
    // SetEndOfFile cuts or extends the file at its current position, so the seek must come first;
    // the position stays at length afterwards.
    if (const FileStatus status = seek(handle, length); status != FileStatus::ok) return status;
    if (!SetEndOfFile(systemHandle(handle))) return statusOf(GetLastError());
    return FileStatus::ok;
}

// The slot is free after close even when the system reports an error.
FileStatus WindowsFileSystem::close(FileHandle handle) {
    const HANDLE file = systemHandle(handle);
    if (file == nullptr) return FileStatus::deviceError;
    // A file that is not null proves the handle lies in 1 to slotCount, so this index is in range.
    slots_[static_cast<uint16_t>(handle) - 1] = nullptr;
    if (!CloseHandle(file)) return statusOf(GetLastError());
    return FileStatus::ok;
}

// Works by name, apart from the slots. A file still open here gives sharingViolation, because
// openWith does not share deletion.
FileStatus WindowsFileSystem::remove(const FilePath& path) {
    if (!DeleteFileW(windowsPath(path).c_str())) return statusOf(GetLastError());
    return FileStatus::ok;
}
