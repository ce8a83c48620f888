// The game start itself, the same on every host: the engine and the game
// data chosen, the parameter files expanded, the PWADs found, the
// arguments an engine fails on left out, the engine run and a failed end
// said plainly. What differs between hosts comes in through StarterHost
// and HostRules.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/starter/game_files.h"
#include "tools/starter/host_folders.h"

namespace starter {

struct Ending {
    enum class How : uint8_t { exited, signalled, notStarted };
    How how = How::exited;
    uint32_t code = 0;  // the exit status, or the signal's number
    std::string reason; // not started: what the system said
};

// The most a parameter file, and all the arguments parameter files give
// an engine, may hold: Linux takes 2 MiB of arguments and environment
// (its default ARG_MAX), Windows 32,767 characters of command line, so
// no engine could be given more on any host.
constexpr size_t maxArgumentBytes = size_t{2} * 1024 * 1024;
// How deep parameter files may name other ones.
constexpr size_t maxParameterFileDepth = 8;

class StarterHost {
public:
    // The variable's value; nothing when it is unset or empty.
    virtual std::optional<std::string> variable(const char* name) const = 0;
    // The program a name or a path stands for.
    virtual std::optional<std::string> findProgram(const std::string& name) const = 0;
    // The program that path names and each link followed from it to the
    // program itself, in order; the path alone when it is no link.
    virtual std::vector<std::string> links(const std::string& path) const = 0;
    // The file a path names, the same for every way of naming it (links
    // followed, absolute): how a parameter file already open is known.
    virtual std::string identity(const std::string& path) const = 0;
    // The file's bytes, at most maxBytes of them.
    virtual FileRead readFile(const std::string& path, size_t maxBytes) const = 0;
    // count bytes from offset; nothing when the file holds fewer.
    virtual std::optional<std::string> readPart(const std::string& path, uint64_t offset, size_t count) const = 0;
    virtual const FolderReader& folders() const = 0;
    virtual Ending run(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // One line for the player, under the engine's own.
    virtual void say(const std::string& line) = 0;

protected:
    ~StarterHost() = default;
};

struct HostRules {
    HostRoots roots;
    char folderListSeparator = ':'; // in DOOMWADPATH
    // Where the system keeps IWADs, looked in after the WAD folders.
    std::vector<std::string> dataFolders;
};

// Starts the game with the arguments given; returns the starter's exit
// status: the engine's, 128 and the signal's number after a signal, 1
// when nothing was started.
int startGame(const std::vector<std::string>& arguments, StarterHost& host, const HostRules& rules);

} // namespace starter
