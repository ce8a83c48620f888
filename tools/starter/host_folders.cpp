// The host's folders and files.
#include "tools/starter/host_folders.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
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
    const std::u8string name = path.u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

// Linux follows at most 40 links in one name (ELOOP after that).
constexpr size_t maxLinks = 40;

constexpr size_t readChunkBytes = 64 * 1024;

FileRead failedRead(FileRead::Outcome outcome, const std::string& reason = {}) {
    FileRead read;
    read.outcome = outcome;
    read.reason = reason;
    return read;
}

// What the C library said when the stream could not be opened.
std::string openFailure(int error) {
    return error != 0 ? std::generic_category().message(error) : std::string("it could not be opened");
}

} // namespace

std::vector<FolderEntry> HostFolders::entries(const std::string& folder) const {
    std::vector<FolderEntry> listed;
    std::error_code error;
    for (std::filesystem::directory_iterator it(pathOf(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kindError;
        const std::string name = nameOf(it->path().filename());
        if (it->is_directory(kindError)) listed.push_back(FolderEntry{name, true, false});
        else if (it->is_regular_file(kindError)) listed.push_back(FolderEntry{name, false, false});
        else listed.push_back(FolderEntry{name, false, true});
    }
    return listed;
}

FileRead readFileUpTo(const std::string& path, size_t maxBytes) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(pathOf(path), error);
    if (status.type() == std::filesystem::file_type::not_found) return failedRead(FileRead::Outcome::notFound);
    if (error) return failedRead(FileRead::Outcome::failed, error.message());
    // Opened only once known to be a plain file: opening a FIFO would
    // wait for a writer, and a device may never end.
    if (status.type() != std::filesystem::file_type::regular) return failedRead(FileRead::Outcome::notRegular);
    const uintmax_t size = std::filesystem::file_size(pathOf(path), error);
    if (!error && size > maxBytes) return failedRead(FileRead::Outcome::tooLarge);
    errno = 0;
    std::ifstream file(pathOf(path), std::ios::binary);
    if (!file) return failedRead(FileRead::Outcome::failed, openFailure(errno));
    FileRead read;
    // A file that grows meanwhile, or one whose size the system does not
    // tell, is still read no further than the bound.
    std::string chunk(readChunkBytes, '\0');
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        read.contents.append(chunk.data(), static_cast<size_t>(file.gcount()));
        if (read.contents.size() > maxBytes) return failedRead(FileRead::Outcome::tooLarge);
    }
    if (file.bad()) return failedRead(FileRead::Outcome::failed, openFailure(errno));
    return read;
}

std::optional<std::string> readFilePart(const std::string& path, uint64_t offset, size_t count) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(pathOf(path), error)) return std::nullopt;
    std::ifstream file(pathOf(path), std::ios::binary);
    if (!file.seekg(static_cast<std::streamoff>(offset))) return std::nullopt;
    std::string bytes(count, '\0');
    if (!file.read(bytes.data(), static_cast<std::streamsize>(count))) return std::nullopt;
    return bytes;
}

std::vector<std::string> linkChain(const std::string& path) {
    std::vector<std::string> chain = {path};
    std::filesystem::path here = pathOf(path);
    std::error_code error;
    while (chain.size() <= maxLinks && std::filesystem::is_symlink(here, error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(here, error);
        if (error) break;
        here = target.is_absolute() ? target : here.parent_path() / target;
        chain.push_back(nameOf(here));
    }
    return chain;
}

std::string realPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(pathOf(path), error);
    return error ? path : nameOf(real);
}

} // namespace starter
