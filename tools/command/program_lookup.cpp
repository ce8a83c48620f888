// Finding the program a command line names.
#include "tools/command/program_lookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "tools/command/dos_names.h"

namespace interpreter {

namespace {

// Turns the first word of a command line into the path of a program file, meaning a regular file
// with execute permission. findProgram takes a word with a slash as a path in its exact spelling.
// Other words are looked for in the current directory, then along PATH, then in the interpreter's
// own folder, and the first hit wins. Those searches go through findInFolder, which ignores letter
// case by reading the directory.
bool isProgramFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names in folder that are name in some letter case, exact spelling
// first, the others in a fixed order.
std::vector<std::string> spellingsIn(const std::string& folder, std::string_view name) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        if (sameLetters(entry->d_name, name)) names.emplace_back(entry->d_name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end(), [name](const std::string& a, const std::string& b) {
        // For "game" the order is "game", "GAME", "Game": the exact spelling, then byte order.
        if ((a == name) != (b == name)) return a == name;
        return a < b;
    });
    return names;
}

} // namespace

std::optional<std::string> findInFolder(const std::string& folder, std::string_view name) {
    for (const std::string& spelling : spellingsIn(folder, name)) {
        const std::string path = joinPath(folder, spelling);
        // A folder or a file without execute permission is passed over, so another spelling can
        // still be found.
        if (isProgramFile(path)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> findProgram(std::string_view word, const char* pathVariable,
                                       const std::string& ownFolder) {
    if (word.empty()) return std::nullopt;
    if (word.find('/') != std::string_view::npos) {
        const std::string path(word);
        return isProgramFile(path) ? std::optional<std::string>(path) : std::nullopt;
    }
    if (auto found = findInFolder("./", word)) return found;
    const std::string folders = pathVariable != nullptr ? pathVariable : "";
    size_t start = 0;
    // At the end of the text start equals the size, one last empty piece is skipped, and end + 1
    // then ends the loop. An unset PATH takes the same way.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            if (auto found = findInFolder(folder, word)) return found;
        }
        start = end + 1;
    }
    if (!ownFolder.empty()) return findInFolder(ownFolder, word);
    return std::nullopt;
}

std::string ownFolderOf(const char* argv0) {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no zero byte and cuts silently, so a result that fills the whole buffer may be
    // incomplete and argv0 is used instead.
    if (length > 0 && static_cast<size_t>(length) < path.size()) path.resize(static_cast<size_t>(length));
    else path = argv0 != nullptr ? argv0 : "";
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // A program directly in the root has its only slash at 0; cutting there would leave an empty
    // folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace interpreter
