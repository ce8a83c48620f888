// The game start, the same on every host.
#include "tools/starter/game_start.h"

#include <cstdio>
#include <string>

#include "tools/starter/engines.h"
#include "tools/starter/response_file.h"

namespace starter {

namespace {

// Returned for whatever stops the start before an engine runs, and when the engine itself cannot
// be started.
constexpr int notStartedStatus = 1;
// Added to the signal number, the way shells report it: signal 11 gives 139.
constexpr int signalledStatusBase = 128;

// An argument that ends a -FILE group: the next option or parameter file.
bool startsOption(const std::string& argument) {
    return !argument.empty() && (argument[0] == '-' || argument[0] == '@');
}

bool isFileOption(const std::string& argument) {
    if (argument.size() != 5 || argument[0] != '-') return false;
    for (size_t i = 1; i < 5; ++i) {
        // Setting bit 0x20 turns "F" (0x46) into "f" (0x66), and no characters but the two cases
        // of a letter end up as that letter.
        if ((argument[i] | 0x20) != "-file"[i]) return false;
    }
    return true;
}

// The steps that startGame takes in turn. A step that gives nothing or false has already told the
// player why, so the caller only has to stop. Host and rules are held by reference and must
// outlive the object.
class GameStart {
public:
    GameStart(StarterHost& host, const HostRules& rules) : host_(host), rules_(rules) {}

    std::optional<std::string> engine() const {
        if (const auto named = host_.variable("PORTALIX_ENGINE")) {
            // A set PORTALIX_ENGINE is final: if it is not found, no other engine is tried in its
            // place.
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
        // The host's data folders come after the player's own, so a file in DOOMWADDIR is found
        // before an installed one of the same name.
        std::vector<std::string> everywhere = wadFolders();
        everywhere.insert(everywhere.end(), rules_.dataFolders.begin(), rules_.dataFolders.end());
        if (const auto named = host_.variable("PORTALIX_IWAD")) {
            if (const auto found = find(*named, everywhere)) return found;
            host_.say("the game data PORTALIX_IWAD names was not found: " + *named);
            return std::nullopt;
        }
        // DOOM2.WAD is looked for in all the WAD folders before freedoom2.wad is looked for at
        // all, so it wins even when Freedoom lies in an earlier folder.
        if (const auto found = find("DOOM2.WAD", wadFolders())) return found;
        if (const auto found = find("freedoom2.wad", everywhere)) return found;
        host_.say("no game data (DOOM2.WAD here, in DOOMWADDIR or DOOMWADPATH, or freedoom)");
        return std::nullopt;
    }

    // Each "@name" replaced by the arguments its file holds, a parameter
    // file's own "@name" too: no engine gets an argument beginning with "@".
    std::optional<std::vector<std::string>> expanded(const std::vector<std::string>& arguments) const {
        Expansion expansion;
        if (!expand(arguments, expansion)) return std::nullopt;
        return expansion.arguments;
    }

    // Each name of a -FILE group replaced by the file it stands for.
    bool resolvePwads(std::vector<std::string>& arguments) const {
        bool inFileGroup = false;
        for (std::string& argument : arguments) {
            if (startsOption(argument)) {
                // Any option other than -FILE closes the group, so the values of later options are
                // not taken for file names.
                inFileGroup = isFileOption(argument);
                continue;
            }
            if (!inFileGroup) continue;
            const auto found = find(argument, wadFolders());
            if (!found) {
                host_.say("the PWAD was not found: " + argument);
                return false;
            }
            argument = *found;
        }
        return true;
    }

    // What the IWAD is given as: the file, or for Doomsday its folder and
    // the game it holds.
    std::vector<std::string> gameDataArguments(const std::string& engine, const std::string& iwad) const {
        // For Doomsday "/iwads/DOOM2.WAD" becomes -iwad /iwads -game doom2. The lumps are read
        // only when the file name does not settle the game, and doomsdayGameByLumps has an answer
        // even without a directory, so the game is set by the last line.
        if (engine != "doomsday") return {"-iwad", iwad};
        std::optional<std::string> game = doomsdayGameByName(iwad);
        if (!game) game = doomsdayGameByLumps(lumpDirectory(iwad));
        return {"-iwad", folderOf(iwad), "-game", *game};
    }

private:
    struct OpenFile {
        std::string typed; // the name as given after "@"
        // Used to tell whether two differently typed names mean the same file.
        std::string identity;
    };
    struct Expansion {
        std::vector<std::string> arguments;
        size_t bytes = 0; // as the engine gets them, each with its ending NUL
        // The files now being expanded, outermost first, used as a stack.
        std::vector<OpenFile> open;
    };

    // Calls expandFile for "@name", which calls back here with the file's words, so these land
    // exactly where "@name" stood and the order of arguments is kept.
    bool expand(const std::vector<std::string>& arguments, Expansion& expansion) const {
        for (const std::string& argument : arguments) {
            if (!argument.empty() && argument[0] == '@') {
                if (!expandFile(argument.substr(1), expansion)) return false;
                continue;
            }
            // "-fast" counts as 6 bytes. The sum runs over the command line and all parameter
            // files together, and is checked before the argument is added.
            expansion.bytes += argument.size() + 1;
            if (expansion.bytes > maxArgumentBytes) {
                host_.say("the parameter files hold more than " + std::to_string(maxArgumentBytes) +
                          " bytes of arguments, more than any engine can be given");
                return false;
            }
            expansion.arguments.push_back(argument);
        }
        return true;
    }

    bool expandFile(const std::string& name, Expansion& expansion) const {
        // A nested name is also looked for in the current folder, not beside the file that names
        // it. Any kind of entry is accepted so that a folder is reported as not a regular file
        // instead of as missing.
        const auto path = find(name, {"."}, Wanted::anyEntry);
        if (!path) return refuse("the parameter file was not found: ", name);
        const std::string identity = host_.identity(*path);
        // Only files still open count, so one file may be named twice side by side. This comes
        // before the depth check so that a loop is reported as a loop.
        for (size_t i = 0; i < expansion.open.size(); ++i) {
            if (expansion.open[i].identity == identity) return refuseCycle(expansion, i, name);
        }
        if (expansion.open.size() == maxParameterFileDepth) {
            return refuse("the parameter files name others more than " + std::to_string(maxParameterFileDepth) +
                              " deep: ",
                          name);
        }
        const FileRead read = host_.readFile(*path, maxArgumentBytes);
        switch (read.outcome) {
        case FileRead::Outcome::read: break;
        case FileRead::Outcome::notFound: return refuse("the parameter file was not found: ", name);
        case FileRead::Outcome::notRegular: return refuse("the parameter file is not a regular file: ", name);
        case FileRead::Outcome::tooLarge:
            return refuse("the parameter file is larger than " + std::to_string(maxArgumentBytes) +
                              " bytes, more than any engine can be given: ",
                          name);
        case FileRead::Outcome::failed:
            return refuse("the parameter file could not be read (" + read.reason + "): ", name);
        }
        expansion.open.push_back(OpenFile{name, identity});
        if (!expand(splitResponseFile(read.contents), expansion)) return false;
        // Taken off once its contents are done, which lets a later argument name the file again.
        // After a failure it stays, but then the whole expansion is given up.
        expansion.open.pop_back();
        return true;
    }

    bool refuse(const std::string& what, const std::string& name) const {
        host_.say(what + name);
        return false;
    }

    // The files from the one named again to the one naming it.
    bool refuseCycle(const Expansion& expansion, size_t first, const std::string& name) const {
        // The file named again is the innermost one open, so the loop has no other member.
        if (first + 1 == expansion.open.size()) return refuse("the parameter file names itself: ", name);
        std::string loop;
        // If a names b and b names a, the message lists "a, b, a".
        for (size_t i = first; i < expansion.open.size(); ++i) loop += expansion.open[i].typed + ", ";
        return refuse("the parameter files name each other in a loop: ", loop + name);
    }

    // The IWAD's lump directory, from the place its header gives.
    std::optional<std::string> lumpDirectory(const std::string& iwad) const {
        constexpr size_t headerBytes = 12;
        constexpr size_t entryBytes = 16;
        constexpr uint32_t maxLumps = 65536;
        const auto header = host_.readPart(iwad, 0, headerBytes);
        if (!header) return std::nullopt;
        // The header holds the number of lumps at byte 4 and the directory's offset at byte 8.
        const uint32_t lumps = littleEndian32(*header, 4);
        // The count comes from the file, so it is bounded before it becomes a read size: at most
        // 65536 entries of 16 bytes, 1 MiB.
        if (lumps > maxLumps) return std::nullopt;
        return host_.readPart(iwad, littleEndian32(*header, 8), lumps * entryBytes);
    }

    static uint32_t littleEndian32(const std::string& bytes, size_t at) {
        uint32_t value = 0;
        // Goes from the highest byte down, so 10 01 00 00 in hex gives 0x0110. The cast keeps
        // bytes from 0x80 up from being sign-extended. The caller must supply four bytes from at
        // onwards.
        for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
        return value;
    }

    // The folders the engines look in: the current one, DOOMWADDIR, then
    // each of DOOMWADPATH.
    std::vector<std::string> wadFolders() const {
        // The order matters, since findGameFile takes the first folder that has the file.
        // DOOMWADDIR is one folder and is not split.
        std::vector<std::string> folders = {"."};
        if (const auto folder = host_.variable("DOOMWADDIR")) folders.push_back(*folder);
        if (const auto list = host_.variable("DOOMWADPATH")) {
            for (std::string& folder : splitFolderList(*list, rules_.folderListSeparator)) folders.push_back(folder);
        }
        return folders;
    }

    std::optional<std::string> find(const std::string& name, const std::vector<std::string>& folders,
                                    Wanted wanted = Wanted::plainFile) const {
        return findGameFile(name, folders, host_.folders(), rules_.roots, wanted);
    }

    StarterHost& host_;
    const HostRules& rules_;
};

std::string statusText(uint32_t code) {
    char text[16] = {};
    // A Windows exception's code (0xC0000005) reads as the system writes it.
    std::snprintf(text, sizeof text, code > 0xFFFF ? "0x%08X" : "%u", static_cast<unsigned>(code));
    return text;
}

// Turns the engine's ending into the starter's own status; an exit with status 0 is passed on
// without a message.
int reportEnding(const std::string& engine, const Ending& ending, StarterHost& host) {
    switch (ending.how) {
    case Ending::How::notStarted:
        host.say(engine + " could not be started" + (ending.reason.empty() ? "" : ": " + ending.reason));
        return notStartedStatus;
    case Ending::How::signalled:
        host.say(engine + " ended by signal " + statusText(ending.code));
        return signalledStatusBase + static_cast<int>(ending.code);
    case Ending::How::exited: break;
    }
    if (ending.code != 0) host.say(engine + " ended with status " + statusText(ending.code));
    return static_cast<int>(ending.code);
}

} // namespace

// Engine, game data, parameter files and PWADs are all settled before anything is run, and the
// first that fails ends the start.
int startGame(const std::vector<std::string>& arguments, StarterHost& host, const HostRules& rules) {
    const GameStart start(host, rules);
    const auto engine = start.engine();
    if (!engine) return notStartedStatus;
    const auto data = start.gameData();
    if (!data) return notStartedStatus;
    auto expanded = start.expanded(arguments);
    // Expansion has to come first, since a parameter file may hold a -FILE group of its own.
    if (!expanded || !start.resolvePwads(*expanded)) return notStartedStatus;
    // The engine is known by the program a link leads to, and named as
    // the player named it, with what it turned out to be.
    const std::string named = engineName(*engine);
    const std::string name = engineOf(host.links(*engine));
    // If "doom" is a link to dsda-doom, the label is "doom (dsda-doom)".
    const std::string label = name == named ? name : named + " (" + name + ")";
    const std::vector<std::string> dataArguments = start.gameDataArguments(name, *data);
    // Put in front before the arguments are filtered: dsda-doom keeps the first of a repeated
    // option, so the IWAD found here stays and a later -iwad is left out with its value.
    expanded->insert(expanded->begin(), dataArguments.begin(), dataArguments.end());
    const EngineArguments given = argumentsFor(name, *expanded, label);
    for (const std::string& note : given.notes) host.say(note);
    // The program is run by the path found, not by the name its links led to.
    return reportEnding(label, host.run(*engine, given.arguments), host);
}

} // namespace starter
