// DOOM2, the game starter on a POSIX host: the interpreter beside
// Portalix finds it in its own folder and hands it the game's arguments.
// It runs the engine as a child and waits, so that it can say how a game
// that failed ended; Ctrl-C and Ctrl-\ are the engine's meanwhile.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/starter/game_start.h"
#include "tools/starter/file_system_host.h"
#include "tools/starter/host_folders.h"

extern char** environ;

namespace {

bool isProgramFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The engines of Debian live in /usr/games, which a login's PATH may lack.
constexpr const char* gamesFolder = "/usr/games";

std::vector<std::string> programFolders() {
    const char* path = std::getenv("PATH");
    std::vector<std::string> folders = starter::splitFolderList(path != nullptr ? path : "", ':');
    folders.emplace_back(gamesFolder);
    return folders;
}

// The environment the engine gets: an engine from /usr/games gets that
// folder on its PATH too, where it and its helpers find each other.
class EngineEnvironment {
public:
    explicit EngineEnvironment(const std::string& program) {
        const char* path = std::getenv("PATH");
        const bool fromGames = program.rfind(std::string(gamesFolder) + "/", 0) == 0 &&
                               program.find('/', std::string(gamesFolder).size() + 1) == std::string::npos;
        if (fromGames && path != nullptr && *path != '\0')
            path_ = "PATH=" + starter::withFolder(path, gamesFolder, ':');
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const bool isPath = std::string(*variable).rfind("PATH=", 0) == 0;
            variables_.push_back(isPath && !path_.empty() ? path_.data() : *variable);
        }
        variables_.push_back(nullptr);
    }
    char** variables() { return variables_.data(); }

private:
    std::string path_;
    std::vector<char*> variables_;
};

// Why the system would not start the program, with the size of what it
// was asked to take when that was too much.
std::string spawnFailure(int error, const std::vector<std::string>& arguments, const std::string& program) {
    std::string reason = std::strerror(error);
    if (error != E2BIG) return reason;
    size_t total = program.size() + 1;
    size_t longest = 0;
    for (const std::string& argument : arguments) {
        total += argument.size() + 1;
        if (argument.size() > longest) longest = argument.size();
    }
    return reason + " (the arguments are " + std::to_string(total) + " bytes, the longest " +
           std::to_string(longest) + "; the system takes " + std::to_string(sysconf(_SC_ARG_MAX)) +
           " with the environment)";
}

class PosixStarterHost final : public starter::FileSystemStarterHost {
public:
    std::optional<std::string> variable(const char* name) const override {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') return std::nullopt;
        return std::string(value);
    }

    std::optional<std::string> findProgram(const std::string& name) const override {
        if (name.find('/') != std::string::npos) return isProgramFile(name) ? std::optional(name) : std::nullopt;
        for (const std::string& folder : programFolders()) {
            const std::string path = folder + "/" + name;
            if (isProgramFile(path)) return path;
        }
        return std::nullopt;
    }

    starter::Ending run(const std::string& program, const std::vector<std::string>& arguments) override;

    void say(const std::string& line) override { std::fprintf(stderr, "DOOM2: %s\n", line.c_str()); }
};

// While the engine runs, the terminal's Ctrl-C and Ctrl-\ reach the
// engine alone, as a shell's waiting does it; the child gets them back.
starter::Ending PosixStarterHost::run(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    pid_t child = 0;
    EngineEnvironment environment(program);
    const int spawned =
        posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environment.variables());
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return starter::Ending{starter::Ending::How::notStarted, 0, spawnFailure(spawned, arguments, program)};
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return starter::Ending{starter::Ending::How::signalled, static_cast<uint32_t>(WTERMSIG(status)), {}};
    return starter::Ending{starter::Ending::How::exited, static_cast<uint32_t>(WEXITSTATUS(status)), {}};
}

// The game's window needs a display; the tests' dummy SDL driver counts.
bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0') ||
           std::getenv("SDL_VIDEODRIVER") != nullptr;
}

std::string posixRoot(char drive) { return drive == 'C' ? "/" : ""; }

} // namespace

int main(int argc, char** argv) {
    PosixStarterHost host;
    if (!haveDisplay()) {
        host.say("no display for the game: DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER unset");
        return 1;
    }
    const starter::HostRules rules{starter::HostRoots{posixRoot, 'C'},
                                   ':',
                                   {"/usr/share/games/doom", "/usr/share/doom", "/usr/local/share/games/doom"}};
    return starter::startGame({argv + 1, argv + argc}, host, rules);
}
