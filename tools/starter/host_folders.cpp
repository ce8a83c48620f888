// The host's folders and files.
#include "tools/starter/host_folders.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace starter {

namespace {

// Names are UTF-8 on every host, whatever the Windows code page.
std::filesystem::path pathOf(const std::string& name) {
    // The path constructor takes char8_t as UTF-8; plain char would be read in the host's own
    // encoding.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

std::string nameOf(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

} // namespace

std::vector<FolderEntry> HostFolders::entries(const std::string& folder) const {
    std::vector<FolderEntry> listed;
    std::error_code error;
    // With the error_code forms a folder that cannot be opened gives an empty list, and a failure
    // midway keeps what was listed so far.
    for (std::filesystem::directory_iterator it(pathOf(folder), error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from error, so one entry whose kind cannot be told is passed over without
        // ending the listing. Links are followed: a link to a folder counts as a folder.
        std::error_code kindError;
        if (it->is_directory(kindError)) listed.push_back(FolderEntry{nameOf(it->path()), true});
        else if (it->is_regular_file(kindError)) listed.push_back(FolderEntry{nameOf(it->path()), false});
    }
    return listed;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(pathOf(path), error)) return std::nullopt;
    // Binary mode keeps line ends and a Ctrl-Z as they are, for splitResponseFile() to deal with.
    std::ifstream file(pathOf(path), std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace starter
