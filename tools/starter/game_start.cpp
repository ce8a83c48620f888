// The game start, the same on every host.
#include "tools/starter/game_start.h"

#include <cstdio>

#include "tools/starter/engines.h"
#include "tools/starter/response_file.h"

namespace starter {

namespace {

constexpr int notStartedStatus = 1;
constexpr int signalledStatusBase = 128;

// An argument that ends a -FILE group: the next option or parameter file.
bool startsOption(const std::string& argument) {
    return !argument.empty() && (argument[0] == '-' || argument[0] == '@');
}

// The length must be exactly five, so "-files" is not taken for the option.
bool isFileOption(const std::string& argument) {
    if (argument.size() != 5 || argument[0] != '-') return false;
    for (size_t i = 1; i < 5; ++i) {
        // Setting bit 0x20 turns a capital into its small letter ('F' 0x46 becomes 0x66), and only
        // the two cases of a letter can match it.
        if ((argument[i] | 0x20) != "-file"[i]) return false;
    }
    return true;
}

// Prepares the parts of one start. Each step says its own failure through the host before it
// returns nothing or false, so startGame() only has to stop. The host and the rules are held by
// reference and must outlive the object.
class GameStart {
public:
    GameStart(StarterHost& host, const HostRules& rules) : host_(host), rules_(rules) {}

    std::optional<std::string> engine() const {
        // A named engine that is missing ends the search; the known engines are not tried in its
        // place.
        if (const auto named = host_.variable("PORTALIX_ENGINE")) {
            if (const auto found = host_.findProgram(*named)) return found;
            host_.say("the engine PORTALIX_ENGINE names was not found: " + *named);
            return std::nullopt;
        }
        for (const std::string& name : searchedEngines()) {
            if (const auto found = host_.findProgram(name)) return found;
        }
        host_.say("no DOOM II engine found (install chocolate-doom or set PORTALIX_ENGINE)");
        return std::nullopt;
    }

    std::optional<std::string> gameData() const {
        std::vector<std::string> everywhere = wadFolders();
        // The system's folders come last, so a copy in the player's WAD folders wins.
        everywhere.insert(everywhere.end(), rules_.dataFolders.begin(), rules_.dataFolders.end());
        if (const auto named = host_.variable("PORTALIX_IWAD")) {
            if (const auto found = find(*named, everywhere)) return found;
            host_.say("the game data PORTALIX_IWAD names was not found: " + *named);
            return std::nullopt;
        }
        // DOOM2.WAD is looked for in the WAD folders alone, while freedoom2.wad and a file named
        // by PORTALIX_IWAD may also come from the system's folders.
        if (const auto found = find("DOOM2.WAD", wadFolders())) return found;
        if (const auto found = find("freedoom2.wad", everywhere)) return found;
        host_.say("no game data (DOOM2.WAD here, in DOOMWADDIR or DOOMWADPATH, or freedoom)");
        return std::nullopt;
    }

    // Each "@name" replaced by the arguments its file holds.
    std::optional<std::vector<std::string>> expanded(const std::vector<std::string>& arguments) const {
        std::vector<std::string> result;
        for (const std::string& argument : arguments) {
            if (argument.empty() || argument[0] != '@') {
                result.push_back(argument);
                continue;
            }
            const std::string name = argument.substr(1);
            // A relative name is looked for in the current folder only, not in DOOMWADDIR or
            // DOOMWADPATH.
            const auto path = find(name, {"."});
            const auto contents = path ? host_.readFile(*path) : std::nullopt;
            if (!contents) {
                host_.say("the parameter file was not found: " + name);
                return std::nullopt;
            }
            // The file's arguments take the place of "@name", in order. They are not expanded
            // again: an "@other" among them stays as it is.
            for (std::string& inner : splitResponseFile(*contents)) result.push_back(std::move(inner));
        }
        return result;
    }

    // Each name of a -FILE group replaced by the file it stands for.
    bool resolvePwads(std::vector<std::string>& arguments) const {
        // Tells whether the last option seen was -FILE. In "-file a.wad -skill 4" only "a.wad" is
        // looked up, because -skill ends the group before "4".
        bool inFileGroup = false;
        for (std::string& argument : arguments) {
            if (startsOption(argument)) {
                inFileGroup = isFileOption(argument);
                continue;
            }
            if (!inFileGroup) continue;
            const auto found = find(argument, wadFolders());
            if (!found) {
                host_.say("the PWAD was not found: " + argument);
                return false;
            }
            // Changed in place, so on a later failure the earlier names are already replaced;
            // startGame() then drops the whole list.
            argument = *found;
        }
        return true;
    }

private:
    // The folders the engines look in: the current one, DOOMWADDIR, then
    // each of DOOMWADPATH.
    std::vector<std::string> wadFolders() const {
        std::vector<std::string> folders = {"."};
        if (const auto folder = host_.variable("DOOMWADDIR")) folders.push_back(*folder);
        if (const auto list = host_.variable("DOOMWADPATH")) {
            for (std::string& folder : splitFolderList(*list, rules_.folderListSeparator)) folders.push_back(folder);
        }
        return folders;
    }

    std::optional<std::string> find(const std::string& name, const std::vector<std::string>& folders) const {
        return findGameFile(name, folders, host_.folders(), rules_.roots);
    }

    StarterHost& host_;
    const HostRules& rules_;
};

std::string statusText(uint32_t code) {
    // Room enough for both forms: "0xC0000005" takes 10 characters, and the largest decimal,
    // "65535", takes 5.
    char text[16] = {};
    // A Windows exception's code (0xC0000005) reads as the system writes it.
    std::snprintf(text, sizeof text, code > 0xFFFF ? "0x%08X" : "%u", static_cast<unsigned>(code));
    return text;
}

int reportEnding(const std::string& engine, const Ending& ending, StarterHost& host) {
    switch (ending.how) {
    case Ending::How::notStarted: host.say(engine + " could not be started"); return notStartedStatus;
    case Ending::How::signalled:
        host.say(engine + " ended by signal " + statusText(ending.code));
        // Follows the shell's convention: signal 11 gives status 139.
        return signalledStatusBase + static_cast<int>(ending.code);
    case Ending::How::exited: break;
    }
    if (ending.code != 0) host.say(engine + " ended with status " + statusText(ending.code));
    // A code above the range of int turns negative with the same bits: 0xC0000005 is returned as
    // -1073741819.
    return static_cast<int>(ending.code);
}

} // namespace

// Engine and game data are settled before the arguments are touched, so a missing engine is the
// first thing the player hears of.
int startGame(const std::vector<std::string>& arguments, StarterHost& host, const HostRules& rules) {
    const GameStart start(host, rules);
    const auto engine = start.engine();
    if (!engine) return notStartedStatus;
    const auto data = start.gameData();
    if (!data) return notStartedStatus;
    // Expansion has to come before resolvePwads(), because a parameter file may itself hold a
    // -FILE group whose names need finding.
    auto expanded = start.expanded(arguments);
    if (!expanded || !start.resolvePwads(*expanded)) return notStartedStatus;
    // In front, so that for dsda-doom, where the first of two equal options is kept, this -iwad
    // stays and a later one is left out with its value.
    expanded->insert(expanded->begin(), {"-iwad", *data});
    // The short name selects the engine's known faults and appears in the messages; run() still
    // gets the full path.
    const std::string name = engineName(*engine);
    const EngineArguments given = argumentsFor(name, *expanded);
    for (const std::string& note : given.notes) host.say(note);
    return reportEnding(name, host.run(*engine, given.arguments), host);
}

} // namespace starter
