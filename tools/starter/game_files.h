// The game's files found the way the PC finds them, on a host whose file
// names may have any length and whose letter case may matter.
//
// A name (UTF-8, "\" and "/" both separating folders, "C:" naming the
// root where the host has one) is tried as typed, every part matched
// without regard to letter case and of any length, then in its 8.3 form,
// the way Portalix names its own files. A relative name is looked for in
// each search folder in turn; in one folder the spelling as typed wins
// over other spellings, then the first in byte order.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace starter {

struct FolderEntry {
    std::string name;
    bool folder = false;
    // Neither a folder nor a plain file: a FIFO, a device, a broken link.
    bool special = false;
};

// The host's folders, as listed; an unreadable folder lists nothing.
class FolderReader {
public:
    virtual std::vector<FolderEntry> entries(const std::string& folder) const = 0;

protected:
    ~FolderReader() = default;
};

// How the host writes the start of an absolute name.
struct HostRoots {
    // The root for drive letter (capital); empty when the host has no such
    // drive. POSIX: C: is "/", and no other drive exists.
    std::string (*rootOf)(char drive) = nullptr;
    char currentDrive = 'C';
};

// What the last part of a name may find: a plain file (a PWAD), or any
// entry (a parameter file, which then says what it is when read).
enum class Wanted : uint8_t { plainFile, anyEntry };

// The file that name stands for: the path to it (folder "." gives a path
// relative to the current folder), or nothing when no search folder holds it.
std::optional<std::string> findGameFile(const std::string& name, const std::vector<std::string>& searchFolders,
                                        const FolderReader& reader, const HostRoots& roots,
                                        Wanted wanted = Wanted::plainFile);

// The folders of a search list such as DOOMWADPATH, in order, empty ones
// left out.
std::vector<std::string> splitFolderList(const std::string& list, char separator);

// A search list such as PATH with folder at its end, unless it holds it.
std::string withFolder(const std::string& list, const std::string& folder, char separator);

} // namespace starter
