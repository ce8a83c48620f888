// The part of a starter's host that is the same on every host: its
// files and folders, read through the C++ library's file system.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/starter/game_start.h"
#include "tools/starter/host_folders.h"

namespace starter {

// Files and folders as every host's starter reads them; the host adds
// its variables, how it finds a program and how it runs one.
class FileSystemStarterHost : public StarterHost {
public:
    std::vector<std::string> links(const std::string& path) const override { return linkChain(path); }
    std::string identity(const std::string& path) const override { return realPath(path); }
    FileRead readFile(const std::string& path, size_t maxBytes) const override {
        return readFileUpTo(path, maxBytes);
    }
    std::optional<std::string> readPart(const std::string& path, uint64_t offset, size_t count) const override {
        return readFilePart(path, offset, count);
    }
    const FolderReader& folders() const override { return folders_; }

protected:
    ~FileSystemStarterHost() = default;

private:
    HostFolders folders_;
};

} // namespace starter
