#include "platform/dos/file_system_dos.h"

#include "platform/dos/machine_dos.h"

namespace {

constexpr uint16_t pathRoom = FilePath::maxFullLength + 8;

// DOS's error codes, as INT 21h returns them with the carry set.
FileStatus statusOfError(uint16_t error) {
    switch (error) {
    case 0x02: return FileStatus::fileNotFound;
    case 0x03: return FileStatus::pathNotFound;
    case 0x04: return FileStatus::noFreeHandle;
    case 0x05:
    case 0x50: return FileStatus::accessDenied;
    case 0x0F: return FileStatus::noSuchDrive;
    case 0x13: return FileStatus::writeProtected;
    case 0x14: return FileStatus::unknownUnit;
    case 0x15: return FileStatus::driveNotReady;
    case 0x1A: return FileStatus::unknownMedia;
    case 0x1D: return FileStatus::writeFault;
    case 0x20:
    case 0x21: return FileStatus::sharingViolation;
    case 0x52: return FileStatus::directoryFull;
    default: return FileStatus::deviceError;
    }
}

// The error codes that INT 24h is given (DI's low byte).
FileStatus statusOfCriticalError(uint8_t error) {
    switch (error) {
    case 0x00: return FileStatus::writeProtected;
    case 0x01: return FileStatus::unknownUnit;
    case 0x02: return FileStatus::driveNotReady;
    case 0x07: return FileStatus::unknownMedia;
    case 0x0A: return FileStatus::writeFault;
    default: return FileStatus::deviceError;
    }
}

// One file service: a critical error during it outweighs what the
// service itself answers, which is then only DOS's "failed on INT 24h".
DosRegisters service(DosRegisters registers, FileStatus& status) {
    dos_critical_error = 0;
    registers = dos::call(dos::dosService, registers);
    const uint16_t critical = dos_critical_error;
    if (critical != 0) status = statusOfCriticalError(static_cast<uint8_t>(critical & 0xFF));
    else if (registers.carry()) status = statusOfError(registers.ax);
    else status = FileStatus::ok;
    return registers;
}

DosRegisters service(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, FileStatus& status) {
    DosRegisters registers;
    registers.ax = ax;
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    return service(registers, status);
}

uint16_t handleOf(FileHandle handle) { return static_cast<uint16_t>(handle); }

// Reads (3Fh) or writes (40h) count bytes at the buffer's offset, in as
// many calls as DOS needs; done stops short only at the end of the file
// or of the disk.
FileStatus transfer(uint16_t function, FileHandle handle, uint16_t buffer, uint16_t count, uint16_t& done) {
    done = 0;
    while (done < count) {
        FileStatus status = FileStatus::ok;
        const DosRegisters moved = service(function, handleOf(handle), static_cast<uint16_t>(count - done),
                                           static_cast<uint16_t>(buffer + done), status);
        if (status != FileStatus::ok) return status;
        if (moved.ax == 0) break;
        done = static_cast<uint16_t>(done + moved.ax);
    }
    return FileStatus::ok;
}

// The name DOS is given: the drive unless it is the current one (not
// every DOS finds a device such as NUL behind a drive), "\" from the root,
// "..\" for each level up, then the components.
class DosPath {
public:
    DosPath(const FilePath& path, uint8_t currentDrive) {
        if (path.drive != currentDrive) {
            add(path.drive);
            add(':');
        }
        if (path.fromRoot) add('\\');
        for (uint16_t up = 0; up < path.levelsUp; ++up) {
            add('.');
            add('.');
            add('\\');
        }
        for (uint16_t i = 0; i < path.components.length(); ++i) add(path.components[i]);
        bytes_[length_] = '\0';
    }

    bool fits() const { return fits_; }
    uint16_t offset() const { return dos::offsetOf(bytes_); }

private:
    void add(uint8_t byte) {
        if (length_ + 1 >= pathRoom) {
            fits_ = false;
            return;
        }
        bytes_[length_++] = static_cast<char>(byte);
    }

    char bytes_[pathRoom] = {};
    uint16_t length_ = 0;
    bool fits_ = true;
};

DosRegisters pathService(uint16_t ax, uint16_t cx, const DosPath& path, FileStatus& status) {
    return service(ax, 0, cx, path.offset(), status);
}

uint8_t driveNumber(uint8_t drive) { return static_cast<uint8_t>(drive - 'A' + 1); }

// The drive's current directory (INT 21h 47h), without its drive and
// leading "\".
FileStatus currentDirectoryOf(uint8_t drive, char (&directory)[64]) {
    DosRegisters registers;
    registers.ax = 0x4700;
    registers.dx = driveNumber(drive);
    registers.si = dos::offsetOf(directory);
    FileStatus status = FileStatus::ok;
    service(registers, status);
    return status;
}

} // namespace

uint8_t DosFileSystem::currentDrive() const {
    return static_cast<uint8_t>('A' + (dos::dosFunction(0x1900).ax & 0xFF));
}

// Asking for the drive's current directory is the one question every DOS
// answers for any drive without touching its disk.
bool DosFileSystem::driveExists(uint8_t drive) const {
    char directory[64] = {};
    return currentDirectoryOf(drive, directory) != FileStatus::noSuchDrive;
}

// DOS gives the current directory without its drive and leading "\",
// e.g. "GAMES\DOOM": one level for each component.
uint16_t DosFileSystem::currentDirectoryDepth(uint8_t drive) const {
    char directory[64] = {};
    const FileStatus status = currentDirectoryOf(drive, directory);
    if (status != FileStatus::ok || directory[0] == '\0') return 0;
    uint16_t depth = 1;
    for (uint16_t i = 0; i < sizeof directory && directory[i] != '\0'; ++i) {
        if (directory[i] == '\\') ++depth;
    }
    return depth;
}

FileStatus DosFileSystem::open(const FilePath& path, FileHandle& handle) {
    const DosPath name(path, currentDrive());
    if (!name.fits()) return FileStatus::nameTooLong;
    FileStatus status = FileStatus::ok;
    const DosRegisters opened = pathService(0x3D02, 0, name, status); // reading and writing
    return takeHandle(opened, status, handle);
}

// DOS answers "access denied" where a directory has no room for one more
// entry; the file was just found missing, so that is what it means here.
FileStatus DosFileSystem::create(const FilePath& path, FileHandle& handle) {
    const DosPath name(path, currentDrive());
    if (!name.fits()) return FileStatus::nameTooLong;
    FileStatus status = FileStatus::ok;
    const DosRegisters created = pathService(0x3C00, 0, name, status); // normal attributes
    if (status == FileStatus::accessDenied) status = FileStatus::directoryFull;
    return takeHandle(created, status, handle);
}

// A name such as CON or NUL opens a device, which is no place for a
// parameter file. Under DOS 2 a failed call can carry a handle, since the
// critical error was ignored there: it is closed again.
FileStatus DosFileSystem::takeHandle(const DosRegisters& opened, FileStatus status, FileHandle& handle) {
    if (opened.carry()) return status;
    const auto got = static_cast<FileHandle>(opened.ax);
    if (status == FileStatus::ok) {
        constexpr uint16_t isDevice = 0x80;
        const DosRegisters info = dos::dosFunction(0x4400, opened.ax);
        if (!info.carry() && (info.dx & isDevice) == 0) {
            handle = got;
            return FileStatus::ok;
        }
        status = FileStatus::accessDenied;
    }
    close(got);
    return status;
}

// Measured at the end, then back where it was.
FileStatus DosFileSystem::size(FileHandle handle, uint32_t& bytes) {
    FileStatus status = FileStatus::ok;
    const DosRegisters here = service(0x4201, handleOf(handle), 0, 0, status);
    if (status != FileStatus::ok) return status;
    const DosRegisters end = service(0x4202, handleOf(handle), 0, 0, status);
    if (status != FileStatus::ok) return status;
    bytes = static_cast<uint32_t>(end.dx) << 16 | end.ax;
    service(0x4200, handleOf(handle), here.dx, here.ax, status);
    return status;
}

FileStatus DosFileSystem::seek(FileHandle handle, uint32_t position) {
    FileStatus status = FileStatus::ok;
    service(0x4200, handleOf(handle), static_cast<uint16_t>(position >> 16), static_cast<uint16_t>(position & 0xFFFF),
            status);
    return status;
}

FileStatus DosFileSystem::read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) {
    return transfer(0x3F00, handle, dos::offsetOf(into), count, got);
}

// DOS writes fewer bytes than asked only when the disk is full.
FileStatus DosFileSystem::write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) {
    return transfer(0x4000, handle, dos::offsetOf(bytes), count, written);
}

// A write of no bytes makes the position the file's end.
FileStatus DosFileSystem::setLength(FileHandle handle, uint32_t length) {
    const FileStatus positioned = seek(handle, length);
    if (positioned != FileStatus::ok) return positioned;
    FileStatus status = FileStatus::ok;
    service(0x4000, handleOf(handle), 0, 0, status);
    return status;
}

FileStatus DosFileSystem::close(FileHandle handle) {
    FileStatus status = FileStatus::ok;
    service(0x3E00, handleOf(handle), 0, 0, status);
    return status;
}

FileStatus DosFileSystem::remove(const FilePath& path) {
    const DosPath name(path, currentDrive());
    if (!name.fits()) return FileStatus::nameTooLong;
    FileStatus status = FileStatus::ok;
    pathService(0x4100, 0, name, status);
    return status;
}
