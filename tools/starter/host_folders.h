// The host's folders and files as the starter reads them, through the
// C++ library's file system, the same on every host.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/starter/game_files.h"

namespace starter {

class HostFolders final : public FolderReader {
public:
    std::vector<FolderEntry> entries(const std::string& folder) const override;
};

// The whole file; nothing when it cannot be read or is not a plain file.
std::optional<std::string> readWholeFile(const std::string& path);

} // namespace starter
