// The game's files found as the PC finds them.
#include "tools/starter/game_files.h"

#include "console/file_name.h"
#include "platform/common/cp437.h"
#include "platform/common/host_names.h"

namespace starter {

namespace {

// One way of spelling the name: where it starts and its parts in order.
struct Spelling {
    bool absolute = false; // starts at start, else in each search folder
    std::string start;
    // Host folder and file names without separators. "." and ".." may stand among them, and walk
    // steps through those without a lookup.
    std::vector<std::string> parts;
};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A separator is put in only where none ends the folder: "/" and "a.wad" give "/a.wad". After "D:"
// none is added either, since "D:\a.wad" would mean the root and not the drive's current folder.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".") return name;
    const char last = folder.back();
    return isSeparator(last) || last == ':' ? folder + name : folder + "/" + name;
}

// Where a name on drive starts: its root, or for a relative name on a
// drive other than the current one that drive's own current folder.
bool placeOnDrive(char drive, bool fromRoot, const HostRoots& roots, Spelling& spelling) {
    // The spelling stays relative here, so findGameFile tries it in each search folder.
    if (!fromRoot && drive == roots.currentDrive) return true;
    spelling.start = roots.rootOf != nullptr ? roots.rootOf(drive) : std::string();
    if (spelling.start.empty()) return false;
    // Without its separator a root like "D:\" becomes "D:", which Windows reads as the current
    // folder of that drive.
    if (!fromRoot && isSeparator(spelling.start.back())) spelling.start.pop_back();
    spelling.absolute = true;
    return true;
}

// Splits the name as it was typed, with parts of any length: "C:\WADS\my.wad" starts at the root
// of C: and has the parts "WADS" and "my.wad". Gives nothing for a drive the host lacks.
std::optional<Spelling> typedSpelling(const std::string& name, const HostRoots& roots) {
    size_t at = 0;
    char drive = roots.currentDrive;
    if (name.size() >= 2 && name[1] == ':' && upper(name[0]) >= 'A' && upper(name[0]) <= 'Z') {
        drive = upper(name[0]);
        at = 2;
    }
    Spelling spelling;
    if (!placeOnDrive(drive, at < name.size() && isSeparator(name[at]), roots, spelling)) return std::nullopt;
    std::string part;
    // The index runs one past the end so that the last part is stored by the same branch that
    // handles a separator. Doubled separators add no empty part.
    for (; at <= name.size(); ++at) {
        if (at < name.size() && !isSeparator(name[at])) {
            part += name[at];
        } else if (!part.empty()) {
            spelling.parts.push_back(part);
            part.clear();
        }
    }
    // A name such as "C:\" or an empty one leaves no part and so can stand for no file.
    if (spelling.parts.empty()) return std::nullopt;
    return spelling;
}

// A failure of the text type (no room left for a name) makes the name
// one that has no 8.3 form; nothing else here raises one.
struct NameFailure {};

class ThrowingFailureHandler final : public FailureHandler {
public:
    // Leaves by an exception because it must not return to the code that failed; shortSpelling
    // catches it.
    [[noreturn]] void fail(Failure, FailureSite) override { throw NameFailure{}; }
};

// False for a name that code page 437 cannot express, that is empty or too long for a Text, or
// that has no component left once normalised. The length is compared before the Text is built, so
// an overlong name is turned down without raising a failure.
bool normalised(const std::string& name, char drive, FilePath& path) {
    std::string bytes;
    if (!cp437FromUtf8(name, bytes) || bytes.empty() || bytes.size() > Text::maxLength) return false;
    const Text text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return normaliseFileName(text, static_cast<uint8_t>(drive), path) == NameVerdict::ok && !path.components.empty();
}

// The handler lives on this function's stack and is installed only while the name is normalised.
// Nothing is returned when the name has no 8.3 form or its drive has no root.
std::optional<Spelling> shortSpelling(const std::string& name, const HostRoots& roots) {
    ThrowingFailureHandler handler;
    installFailureHandler(&handler);
    std::optional<Spelling> spelling;
    try {
        FilePath path;
        if (normalised(name, roots.currentDrive, path)) {
            spelling.emplace();
            // The levels up become leading ".." parts and the components follow them, so this
            // assignment has to come before the loop that appends.
            if (!placeOnDrive(static_cast<char>(path.drive), path.fromRoot, roots, *spelling)) spelling.reset();
            else spelling->parts.assign(path.levelsUp, "..");
            if (spelling) {
                for (std::string& part : hostNamesOf(path.components)) spelling->parts.push_back(part);
            }
        }
    } catch (const NameFailure&) {
        spelling.reset();
    }
    // The pointer must not outlive the local handler. A NameFailure is caught above, so the
    // failing path passes here too.
    installFailureHandler(nullptr);
    return spelling;
}

// The entry of the folder that part finds: the spelling as typed, else
// the first in byte order that differs only in letter case.
bool fits(const FolderEntry& entry, bool last, Wanted wanted) {
    // Parts before the last must be folders, or the walk could not go on.
    if (!last) return entry.folder;
    return wanted == Wanted::anyEntry || (!entry.folder && !entry.special);
}

// Entries of the wrong kind are passed over, so a folder "a.wad" does not hide a plain file
// "A.WAD". Among other spellings the smallest name wins, whatever order the folder lists them in:
// for "doom2.wad", "DOOM2.WAD" is taken before "Doom2.wad".
std::optional<std::string> entryFor(const std::vector<FolderEntry>& entries, const std::string& part, bool last,
                                    Wanted wanted) {
    std::optional<std::string> found;
    for (const FolderEntry& entry : entries) {
        if (!fits(entry, last, wanted) || !sameIgnoringCase(entry.name, part)) continue;
        if (entry.name == part) return entry.name;
        if (!found || entry.name < *found) found = entry.name;
    }
    return found;
}

// Follows one entry for each part and never goes back: if both "WADS" and "wads" are folders, only
// the one entryFor picks is searched. The result carries the host's spelling of each entry found.
std::optional<std::string> walk(const std::string& start, const std::vector<std::string>& parts,
                                const FolderReader& reader, Wanted wanted) {
    std::string here = start;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (parts[i] == "." || parts[i] == "..") {
            // A name ending in "." or ".." stands for a folder, not a file.
            if (last) return std::nullopt;
            here = joinPath(here, parts[i]);
            continue;
        }
        // An empty path is listed as the current folder, in line with joinPath, which treats ""
        // and "." alike.
        const std::optional<std::string> entry =
            entryFor(reader.entries(here.empty() ? "." : here), parts[i], last, wanted);
        if (!entry) return std::nullopt;
        here = joinPath(here, *entry);
    }
    return here;
}

} // namespace

std::optional<std::string> findGameFile(const std::string& name, const std::vector<std::string>& searchFolders,
                                        const FolderReader& reader, const HostRoots& roots, Wanted wanted) {
    std::vector<Spelling> spellings;
    // The typed spelling goes first in the list, so within one folder it is tried before the 8.3
    // form.
    for (std::optional<Spelling> spelling : {typedSpelling(name, roots), shortSpelling(name, roots)}) {
        if (spelling) spellings.push_back(*spelling);
    }
    if (spellings.empty()) return std::nullopt;
    // An absolute name does not depend on the search folders, so it gets a single round.
    const std::vector<std::string> starts = spellings[0].absolute ? std::vector<std::string>{spellings[0].start}
                                                                  : searchFolders;
    // Folders are the outer loop: an 8.3 match in the first folder wins over a match as typed in
    // the second.
    for (const std::string& folder : starts) {
        for (const Spelling& spelling : spellings) {
            const auto found = walk(spelling.absolute ? spelling.start : folder, spelling.parts, reader, wanted);
            if (found) return found;
        }
    }
    return std::nullopt;
}

std::vector<std::string> splitFolderList(const std::string& list, char separator) {
    std::vector<std::string> folders;
    size_t start = 0;
    // With ":" as separator "/a::/b" gives "/a" and "/b"; the empty stretch between the colons
    // fails the test of end against start.
    while (start <= list.size()) {
        size_t end = list.find(separator, start);
        if (end == std::string::npos) end = list.size();
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string withFolder(const std::string& list, const std::string& folder, char separator) {
    for (const std::string& listed : splitFolderList(list, separator)) {
        // Compared byte for byte, so "/usr/games/" in the list does not count as "/usr/games".
        if (listed == folder) return list;
    }
    if (list.empty()) return folder;
    return list.back() == separator ? list + folder : list + separator + folder;
}

} // namespace starter
