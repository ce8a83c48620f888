// The host's folders and files as the starter reads them, through the
// C++ library's file system, the same on every host.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/starter/game_files.h"

namespace starter {

class HostFolders final : public FolderReader {
public:
    std::vector<FolderEntry> entries(const std::string& folder) const override;
};

// A file read, or why it was not.
struct FileRead {
    enum class Outcome : uint8_t { read, notFound, notRegular, tooLarge, failed };
    Outcome outcome = Outcome::read;
    std::string contents; // read: the bytes
    std::string reason;   // failed: what the system said
};

// The plain file's bytes when it holds at most maxBytes; the rest is
// never read.
FileRead readFileUpTo(const std::string& path, size_t maxBytes);

// count bytes from offset; nothing when the file holds fewer.
std::optional<std::string> readFilePart(const std::string& path, uint64_t offset, size_t count);

// path, then the target of each link in turn while the last is a link
// (a relative target is taken from the link's folder), up to the number
// of links a name may pass through on Linux.
std::vector<std::string> linkChain(const std::string& path);

// The file path names, absolute, with every link followed.
std::string realPath(const std::string& path);

} // namespace starter
