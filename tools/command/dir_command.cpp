// DIR on this host: the directory, the free space, and the pause that
// reads one key from the terminal.
#include "tools/command/dir_command.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>

#include "tools/command/dir_listing.h"

namespace interpreter {

namespace {

void writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

// True when a byte came within wait_ms.
bool readByte(unsigned char& byte, int wait_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (wait_ms >= 0 && poll(&input, 1, wait_ms) <= 0) return false;
    return read(STDIN_FILENO, &byte, 1) == 1;
}

// A key that sends an escape sequence (an arrow, a function key) is one
// key: the rest of its sequence is read with it.
void skipRestOfSequence() {
    unsigned char byte = 0;
    if (!readByte(byte, 50) || (byte != '[' && byte != 'O')) return;
    while (readByte(byte, 50) && !(byte >= 0x40 && byte <= 0x7E)) {
    }
}

// The terminal without echo, line editing or signal keys, for as long as
// it lives; a file or a pipe is left as it is.
class RawInput {
public:
    RawInput() : isTerminal_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!isTerminal_) return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~RawInput() {
        if (isTerminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

private:
    termios saved_{};
    bool isTerminal_ = false;
};

// One key, read without waiting for Enter. False for Ctrl-C, which breaks
// the listing off; at the end of the input there is nothing to wait for.
bool readOneKey() {
    unsigned char key = 0;
    const bool got = readByte(key, -1);
    if (got && key == 0x1B) skipRestOfSequence();
    return !(got && key == 0x03);
}

class TerminalListing final : public ListingOutput {
public:
    void writeLine(const std::string& line) override { writeAll(visibleText(line) + "\r\n"); }
    // Raw before the prompt shows: a key pressed at once must not be taken
    // as the start of a line.
    bool pause() override {
        bool goOn = true;
        {
            const RawInput raw;
            writeAll(pausePrompt);
            goOn = readOneKey();
        }
        writeAll(goOn ? "\r\n" : "^C\r\n");
        return goOn;
    }
};

// Only the entries listed are looked up: a folder of thousands of files
// with a few that match costs a few lookups, not thousands.
std::vector<ListedFile> filesIn(const std::string& folder, std::string_view pattern) {
    std::vector<ListedFile> files;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return files;
    while (const dirent* entry = readdir(listing)) {
        if (!isListed(entry->d_name, pattern)) continue;
        ListedFile file;
        file.name = entry->d_name;
        struct stat status {};
        if (fstatat(dirfd(listing), entry->d_name, &status, 0) != 0) continue;
        file.folder = S_ISDIR(status.st_mode);
        file.size_bytes = static_cast<uint64_t>(status.st_size);
        localtime_r(&status.st_mtime, &file.modified);
        files.push_back(file);
    }
    closedir(listing);
    return files;
}

uint64_t freeBytesIn(const std::string& folder) {
    struct statvfs space {};
    if (statvfs(folder.c_str(), &space) != 0) return 0;
    return static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
}

// False when the current folder has been removed (or cannot be named).
bool currentFolder(std::string& folder) {
    char path[PATH_MAX];
    if (getcwd(path, sizeof path) == nullptr) return false;
    folder = path;
    return true;
}

} // namespace

int runDirCommand(const std::vector<std::string>& words) {
    // Names are lined up as the terminal shows them: in the locale's set.
    std::setlocale(LC_CTYPE, "");
    TerminalListing output;
    const DirRequest request = parseDirArguments(words);
    if (!request.error.empty()) {
        output.writeLine(request.error);
        return 1;
    }
    std::string folder;
    if (!currentFolder(folder)) {
        output.writeLine("Invalid directory");
        return 1;
    }
    const auto lines = listingLines(folder, filesIn(folder, request.pattern), request.pattern, freeBytesIn(folder));
    return showListing(lines, request.paged, output) ? 0 : 1;
}

} // namespace interpreter
