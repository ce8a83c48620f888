// An in-memory disk for tests: files and directories keyed by their full
// MS-DOS path ("C:\WORK\PARAMS.TXT"), with every error of the file
// services to hand out on request.
#pragma once
#include <stdint.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/file_system.h"

// Keeps a disk in maps and serves the file calls from it. Each file service passes through take(),
// which logs the call and may answer with an injected error instead of doing the work. Paths
// become keys through fullPath(), and open() and create() then check the place and hand out a
// handle. A handle stores the path and a position, not the bytes, so two handles on one file see
// each other's writes. The file must therefore stay in the map as long as a handle is used to
// reach its bytes, since the lookups throw when it is gone.
class FakeFileSystem final : public FileSystem {
public:
    enum class Op : uint8_t { open, create, size, seek, read, write, setLength, close, remove };

    struct File {
        std::string bytes;
        // Looked at by open() alone, which then answers accessDenied.
        bool readOnly = false;
    };

    // The disk as it stands; directories are "C:\" and "C:\WORK" alike.
    std::map<std::string, File> files;
    std::set<std::string> directories{"C:\\"};
    // A further drive needs its letter here and its root, such as "D:\", in directories; with the
    // letter alone, its paths answer pathNotFound.
    std::set<uint8_t> drives{'C'};
    uint8_t drive = 'C';
    // Below the root of the current drive, e.g. "WORK\SUB"; empty is the root.
    std::string currentDirectory;
    // Bytes the disk still takes; a write that would grow past them is short.
    uint32_t freeBytes = 1u << 30;
    // Holds the calls that were made to fail too, in the order they came.
    std::vector<Op> calls;

    // The skip+1-th call of op from now answers status (and does nothing).
    void failOn(Op op, FileStatus status, int skip = 0) { injections_.push_back({op, skip, status}); }

    size_t openHandles() const { return open_.size(); }

    // Takes the path without a closing backslash and does not add the parents; checkPlace() looks
    // only at the directory right above a file.
    void addDirectory(const std::string& path) { directories.insert(path); }
    // Replaces a file of the same path and takes nothing from freeBytes.
    void addFile(const std::string& path, std::string bytes, bool readOnly = false) {
        files[path] = File{std::move(bytes), readOnly};
    }
    const std::string& bytesOf(const std::string& path) { return files.at(path).bytes; }

    // The full path a FilePath names on this disk.
    std::string fullPath(const FilePath& path) const {
        std::string full = std::string(1, static_cast<char>(path.drive)) + ":\\";
        // The current directory counts only for the current drive; a relative path on another
        // drive starts at its root, in step with the depth of 0 that currentDirectoryDepth() gives
        // there.
        if (!path.fromRoot && path.drive == drive) {
            std::vector<std::string> parts = split(currentDirectory);
            // Climbing stops at the root. In "WORK\SUB", one level up with "A.TXT" gives
            // "C:\WORK\A.TXT", and five levels up give "C:\A.TXT".
            parts.resize(parts.size() - std::min<size_t>(path.levelsUp, parts.size()));
            for (const std::string& part : parts) full += part + "\\";
        }
        full.append(reinterpret_cast<const char*>(path.components.bytes()), path.components.length());
        // Directories are stored without a closing backslash, except a root, whose three
        // characters must stay whole.
        if (full.size() > 3 && full.back() == '\\') full.pop_back();
        return full;
    }

    uint8_t currentDrive() const override { return drive; }
    bool driveExists(uint8_t letter) const override { return drives.count(letter) != 0; }
    uint16_t currentDirectoryDepth(uint8_t letter) const override {
        return letter == drive ? static_cast<uint16_t>(split(currentDirectory).size()) : 0;
    }

    FileStatus open(const FilePath& path, FileHandle& handle) override {
        if (FileStatus injected = take(Op::open); injected != FileStatus::ok) return injected;
        const std::string full = fullPath(path);
        if (FileStatus status = checkPlace(path, full); status != FileStatus::ok) return status;
        if (directories.count(full) != 0) return FileStatus::accessDenied;
        auto found = files.find(full);
        if (found == files.end()) return FileStatus::fileNotFound;
        if (found->second.readOnly) return FileStatus::accessDenied;
        handle = hand(full);
        return FileStatus::ok;
    }

    FileStatus create(const FilePath& path, FileHandle& handle) override {
        if (FileStatus injected = take(Op::create); injected != FileStatus::ok) return injected;
        const std::string full = fullPath(path);
        if (FileStatus status = checkPlace(path, full); status != FileStatus::ok) return status;
        if (directories.count(full) != 0) return FileStatus::accessDenied;
        // An existing file is refused and keeps its bytes; create() never empties one.
        if (files.count(full) != 0) return FileStatus::alreadyExists;
        files[full] = File{};
        handle = hand(full);
        return FileStatus::ok;
    }

    FileStatus size(FileHandle handle, uint32_t& bytes) override {
        if (FileStatus injected = take(Op::size); injected != FileStatus::ok) return injected;
        bytes = static_cast<uint32_t>(fileOf(handle).size());
        return FileStatus::ok;
    }

    FileStatus seek(FileHandle handle, uint32_t position) override {
        if (FileStatus injected = take(Op::seek); injected != FileStatus::ok) return injected;
        // The position may lie past the end: a read there gets nothing, and a write fills the gap
        // with zeros.
        open_.at(handle).position = position;
        return FileStatus::ok;
    }

    // Reaching the end is no error: from position 3 of a 5-byte file, a read of 10 gets 2 and
    // answers ok.
    FileStatus read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) override {
        got = 0;
        if (FileStatus injected = take(Op::read); injected != FileStatus::ok) return injected;
        const std::string& bytes = fileOf(handle);
        uint32_t& position = open_.at(handle).position;
        while (got < count && position < bytes.size()) into[got++] = static_cast<uint8_t>(bytes[position++]);
        return FileStatus::ok;
    }

    FileStatus write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) override {
        written = 0;
        // Counted before an injected error can return, so failed calls are included. The file
        // itself stays as it is; only setLength() shortens it.
        if (count == 0) zeroWrites_++;
        if (FileStatus injected = take(Op::write); injected != FileStatus::ok) return injected;
        std::string& file = fileOf(handle);
        uint32_t& position = open_.at(handle).position;
        // Overwriting costs no space, growing does. With 3 bytes in the file, position 2, 2 bytes
        // free and 4 to write, one is overwritten and two are added; written is 3 and the status
        // still ok, so the caller must compare the counts.
        for (; written < count; ++written, ++position) {
            if (position >= file.size()) {
                if (freeBytes == 0) break;
                --freeBytes;
                file.resize(position + 1, '\0');
            }
            file[position] = static_cast<char>(bytes[written]);
        }
        return FileStatus::ok;
    }

    FileStatus setLength(FileHandle handle, uint32_t length) override {
        if (FileStatus injected = take(Op::setLength); injected != FileStatus::ok) return injected;
        std::string& file = fileOf(handle);
        if (length < file.size()) freeBytes += static_cast<uint32_t>(file.size() - length);
        file.resize(length, '\0');
        return FileStatus::ok;
    }

    FileStatus close(FileHandle handle) override {
        // The handle is given up before an injected error is looked for, so openHandles() drops
        // even when close() reports a failure.
        open_.erase(handle);
        return take(Op::close);
    }

    FileStatus remove(const FilePath& path) override {
        if (FileStatus injected = take(Op::remove); injected != FileStatus::ok) return injected;
        return files.erase(fullPath(path)) != 0 ? FileStatus::ok : FileStatus::fileNotFound;
    }

    // Writes of no bytes, which a PC disk system takes as "cut the file here".
    int zeroWrites() const { return zeroWrites_; }

private:
    struct Injection {
        Op op;
        int skip;
        FileStatus status;
    };
    struct OpenFile {
        std::string path;
        uint32_t position = 0;
    };

    // "WORK\SUB" gives two parts and the empty string none, which makes the root's depth 0.
    static std::vector<std::string> split(const std::string& below) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start < below.size()) {
            size_t end = below.find('\\', start);
            if (end == std::string::npos) end = below.size();
            parts.push_back(below.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }

    FileStatus take(Op op) {
        calls.push_back(op);
        for (auto it = injections_.begin(); it != injections_.end(); ++it) {
            // The skip count goes down only on calls of the same op. With a skip of 2, two calls
            // pass and the third gets the status; the entry is then erased, so the fourth passes
            // again.
            if (it->op == op && it->skip-- == 0) {
                FileStatus status = it->status;
                injections_.erase(it);
                return status;
            }
        }
        return FileStatus::ok;
    }

    FileStatus checkPlace(const FilePath& path, const std::string& full) const {
        if (!driveExists(path.drive)) return FileStatus::noSuchDrive;
        // fullPath() puts a backslash at index 2, so one is always found. "C:\WORK\A.TXT" gives
        // "C:\WORK", while "C:\A.TXT" gives "C:", which needs its backslash back to match the
        // stored root.
        const std::string parent = full.substr(0, std::max<size_t>(full.rfind('\\'), 2));
        const std::string directory = parent.size() == 2 ? parent + "\\" : parent;
        return directories.count(directory) != 0 ? FileStatus::ok : FileStatus::pathNotFound;
    }

    FileHandle hand(const std::string& full) {
        // Numbers count up and are not given out again on close, so a stale handle throws in the
        // lookup instead of reaching a file opened later.
        FileHandle handle = static_cast<FileHandle>(nextHandle_++);
        open_[handle] = OpenFile{full, 0};
        return handle;
    }

    std::string& fileOf(FileHandle handle) { return files.at(open_.at(handle).path).bytes; }

    std::vector<Injection> injections_;
    std::map<FileHandle, OpenFile> open_;
    uint16_t nextHandle_ = 5;
    int zeroWrites_ = 0;
};
