// The engines and what each of them gets.
#include "tools/starter/engines.h"

namespace starter {

namespace {

struct KnownFault {
    const char* engine;
    const char* argument; // matched without regard to letter case, as the engines match
    const char* why;      // "crashes on" the argument, "does not know" it, ...
};

// Measured with the engines of Debian 12.
constexpr KnownFault knownFaults[] = {
    // dsda-doom 0.25.6 ends with a segmentation fault whenever -devparm is given.
    {"dsda-doom", "-devparm", "crashes on"},
    // Woof 10.5 stops at once with "No such option '-nojoy'."
    {"woof", "-nojoy", "does not know"},
    // Doomsday 2.3.1 ends with a segmentation fault as the level starts
    // when its sound effects are off (-noaudio does the same).
    {"doomsday", "-nosfx", "crashes on"},
    {"doomsday", "-nosound", "crashes on"},
    // Run under Xvfb with each option alone and -verbose twice, its log
    // against that of a run without the option shows every other option
    // of the menu applied (the game rules fast, noMonsters and
    // respawnMonsters; "Turbo speed: 255%"; "Music disabled"; no joystick
    // looked for, no mouse controls set up), and nothing for -devparm.
    {"doomsday", "-devparm", "does nothing with"},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string text) {
    for (char& c : text) c = lower(c);
    return text;
}

bool isOption(const std::string& argument) { return !argument.empty() && argument[0] == '-'; }

// The notes, one for each reason, naming every argument left out for it once.
class Notes {
public:
    explicit Notes(const std::string& label) : label_(label) {}

    void leftOut(const std::string& why, const std::string& argument) {
        for (Reason& reason : reasons_) {
            if (reason.why != why) continue;
            for (const std::string& named : reason.arguments) {
                if (lowerCase(named) == lowerCase(argument)) return;
            }
            reason.arguments.push_back(argument);
            return;
        }
        reasons_.push_back(Reason{why, {argument}});
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        for (const Reason& reason : reasons_) {
            std::string line = label_ + " " + reason.why + " ";
            for (size_t i = 0; i < reason.arguments.size(); ++i) line += (i == 0 ? "" : ", ") + reason.arguments[i];
            lines.push_back(line + ": left out");
        }
        return lines;
    }

private:
    struct Reason {
        std::string why;
        std::vector<std::string> arguments;
    };
    std::string label_;
    std::vector<Reason> reasons_;
};

const KnownFault* knownFault(const std::string& engine, const std::string& argument) {
    for (const KnownFault& known : knownFaults) {
        if (engine == known.engine && lowerCase(argument) == known.argument) return &known;
    }
    return nullptr;
}

// dsda-doom 0.25.6 warns of every option given twice and takes the first:
// a repeat (" -fast" is options 1 and 9 alike) is left out with its values.
bool leavesOutRepeats(const std::string& engine) { return engine == "dsda-doom"; }

std::vector<std::string> withoutRepeats(const std::vector<std::string>& arguments, const std::string& label,
                                        std::vector<std::string>& notes) {
    std::vector<std::string> kept;
    std::vector<std::string> seen;
    bool skipping = false;
    for (const std::string& argument : arguments) {
        if (isOption(argument)) {
            const std::string option = lowerCase(argument);
            skipping = false;
            for (const std::string& earlier : seen) skipping = skipping || earlier == option;
            if (skipping) notes.push_back(label + " takes each option once: the repeated " + argument + " left out");
            else seen.push_back(option);
        }
        if (!skipping) kept.push_back(argument);
    }
    return kept;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

const std::vector<std::string>& searchedEngines() {
    static const std::vector<std::string> engines = {"chocolate-doom", "crispy-doom", "woof", "dsda-doom",
                                                     "doomsday"};
    return engines;
}

std::string engineName(const std::string& program) {
    const size_t slash = program.find_last_of("/\\");
    std::string name = lowerCase(slash == std::string::npos ? program : program.substr(slash + 1));
    if (endsWith(name, ".exe")) name.resize(name.size() - 4);
    return name;
}

std::string engineOf(const std::vector<std::string>& links) {
    if (links.empty()) return {};
    for (size_t i = links.size(); i-- > 0;) {
        const std::string name = engineName(links[i]);
        for (const std::string& known : searchedEngines()) {
            if (name == known) return name;
        }
    }
    return engineName(links.back());
}

EngineArguments argumentsFor(const std::string& engine, const std::vector<std::string>& arguments,
                             const std::string& label) {
    EngineArguments result;
    Notes notes(label);
    for (const std::string& argument : arguments) {
        if (const KnownFault* fault = knownFault(engine, argument)) notes.leftOut(fault->why, argument);
        else result.arguments.push_back(argument);
    }
    result.notes = notes.lines();
    if (leavesOutRepeats(engine)) result.arguments = withoutRepeats(result.arguments, label, result.notes);
    return result;
}

std::optional<std::string> doomsdayGameByName(const std::string& iwad) {
    const size_t slash = iwad.find_last_of("/\\");
    const bool onDrive = slash == std::string::npos && iwad.size() >= 2 && iwad[1] == ':';
    const std::string name = lowerCase(slash != std::string::npos ? iwad.substr(slash + 1)
                                       : onDrive                  ? iwad.substr(2)
                                                                  : iwad);
    if (name == "doom2.wad") return "doom2";
    if (name == "freedoom2.wad") return "doom2-freedoom";
    return std::nullopt;
}

std::string doomsdayGameByLumps(const std::optional<std::string>& directory) {
    constexpr size_t entryBytes = 16;
    constexpr size_t nameAt = 8;
    const std::string freedoom("FREEDOOM", 8);
    for (size_t at = 0; directory && at + entryBytes <= directory->size(); at += entryBytes) {
        if (directory->compare(at + nameAt, freedoom.size(), freedoom) == 0) return "doom2-freedoom";
    }
    return "doom2";
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

} // namespace starter
