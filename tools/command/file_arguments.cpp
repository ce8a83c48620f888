// The game's file arguments in the host's spelling.
#include "tools/command/file_arguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include "console/file_name.h"
#include "platform/common/cp437.h"
#include "platform/posix/files/file_system_posix.h"
#include "tools/command/dos_names.h"

namespace interpreter {

namespace {

// A failure of the text type (no room left for a name) leaves the name as
// it was; nothing else in the interpreter raises one.
struct NameFailure {};

// fail() may not return, so it throws, and the exception ends the lookup in hostFileName.
class ThrowingFailureHandler final : public FailureHandler {
public:
    [[noreturn]] void fail(Failure, FailureSite) override { throw NameFailure{}; }
};

// stat follows symbolic links, so a link to a regular file counts as one.
bool isPlainFile(const std::string& path) {
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string workingDirectory() {
    std::string room(4096, '\0');
    if (getcwd(room.data(), room.size()) == nullptr) return {};
    // getcwd ends the path with a zero byte; the string is cut there to lose the unused room.
    room.resize(room.find('\0'));
    return room;
}

// host without the current directory in front, when it begins with it.
std::string relativeToWorkingDirectory(const std::string& host) {
    std::string here = workingDirectory();
    if (here.empty()) return host;
    // The slash makes the comparison end at a whole folder name: "/work" must not match
    // "/workshop/a.wad". The root already ends with one.
    if (here.back() != '/') here += '/';
    return host.compare(0, here.size(), here) == 0 ? host.substr(here.size()) : host;
}

bool findHostFile(const std::string& name, std::string& host, bool& relative) {
    std::string bytes;
    // The length is checked before the Text is built from these bytes.
    if (!cp437FromUtf8(name, bytes) || bytes.empty() || bytes.size() > Text::maxLength) return false;
    const Text text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    FilePath path;
    if (normaliseFileName(text, 'C', path) != NameVerdict::ok) return false;
    if (hostPathOf(path, host) != FileStatus::ok || !isPlainFile(host)) return false;
    // A name from the root or one that climbs with ".." keeps its full host path.
    relative = !path.fromRoot && path.levelsUp == 0;
    return true;
}

bool startsOption(const std::string& argument) { return !argument.empty() && argument[0] == '-'; }

} // namespace

std::string hostFileName(const std::string& name) {
    ThrowingFailureHandler handler;
    installFailureHandler(&handler);
    std::string host;
    bool relative = false;
    bool found = false;
    try {
        found = findHostFile(name, host, relative);
    } catch (const NameFailure&) {
        found = false;
    }
    // The handler lives on this stack frame, so it has to be taken out before the function
    // returns; a NameFailure is caught above and reaches this line too.
    installFailureHandler(nullptr);
    if (!found) return name;
    return relative ? relativeToWorkingDirectory(host) : host;
}

std::vector<std::string> resolveFileArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> resolved;
    bool inFileGroup = false;
    for (const std::string& argument : arguments) {
        // Each option opens or closes the group: in "-file a.wad -warp 3" the name a.wad is looked
        // up and the 3 is left alone. An "@name" is resolved in either state and does not end the
        // group.
        if (startsOption(argument)) inFileGroup = sameLetters(argument, "-FILE");
        if (argument.size() > 1 && argument[0] == '@') resolved.push_back("@" + hostFileName(argument.substr(1)));
        else if (inFileGroup && !startsOption(argument)) resolved.push_back(hostFileName(argument));
        else resolved.push_back(argument);
    }
    return resolved;
}

} // namespace interpreter
