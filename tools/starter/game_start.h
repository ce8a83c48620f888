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

namespace starter {

struct Ending {
    enum class How : uint8_t { exited, signalled, notStarted };
    How how = How::exited;
    uint32_t code = 0; // the exit status, or the signal's number
};

class StarterHost {
public:
    // The variable's value; nothing when it is unset or empty.
    virtual std::optional<std::string> variable(const char* name) const = 0;
    // The program a name or a path stands for.
    virtual std::optional<std::string> findProgram(const std::string& name) const = 0;
    virtual std::optional<std::string> readFile(const std::string& path) const = 0;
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
