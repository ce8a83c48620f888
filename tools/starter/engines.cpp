// The engines and what each of them gets.
#include "tools/starter/engines.h"

namespace starter {

namespace {

struct KnownFault {
    const char* engine;
    const char* argument; // matched without regard to letter case, as the engines match
    const char* note;
};

// Measured with the engines of Debian 12.
constexpr KnownFault knownFaults[] = {
    // dsda-doom 0.25.6 ends with a segmentation fault whenever -devparm is given.
    {"dsda-doom", "-devparm", "dsda-doom crashes on -devparm: left out"},
    // Woof 10.5 stops at once with "No such option '-nojoy'."
    {"woof", "-nojoy", "woof does not know -nojoy: left out"},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string text) {
    for (char& c : text) c = lower(c);
    return text;
}

bool isOption(const std::string& argument) { return !argument.empty() && argument[0] == '-'; }

// dsda-doom 0.25.6 warns of every option given twice and takes the first:
// a repeat (" -fast" is options 1 and 9 alike) is left out with its values.
bool leavesOutRepeats(const std::string& engine) { return engine == "dsda-doom"; }

void leaveOutRepeats(EngineArguments& result) {
    std::vector<std::string> kept;
    std::vector<std::string> seen;
    bool skipping = false;
    for (const std::string& argument : result.arguments) {
        if (isOption(argument)) {
            const std::string option = lowerCase(argument);
            skipping = false;
            for (const std::string& earlier : seen) skipping = skipping || earlier == option;
            if (skipping)
                result.notes.push_back("dsda-doom takes each option once: the repeated " + argument + " left out");
            else seen.push_back(option);
        }
        if (!skipping) kept.push_back(argument);
    }
    result.arguments = kept;
}

} // namespace

const std::vector<std::string>& searchedEngines() {
    static const std::vector<std::string> engines = {"chocolate-doom", "crispy-doom", "woof", "dsda-doom"};
    return engines;
}

std::string engineName(const std::string& program) {
    const size_t slash = program.find_last_of("/\\");
    std::string name = lowerCase(slash == std::string::npos ? program : program.substr(slash + 1));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
    return name;
}

EngineArguments argumentsFor(const std::string& engine, const std::vector<std::string>& arguments) {
    EngineArguments result;
    for (const std::string& argument : arguments) {
        const KnownFault* fault = nullptr;
        for (const KnownFault& known : knownFaults) {
            if (engine == known.engine && lowerCase(argument) == known.argument) fault = &known;
        }
        if (fault == nullptr) {
            result.arguments.push_back(argument);
            continue;
        }
        if (result.notes.empty() || result.notes.back() != fault->note) result.notes.emplace_back(fault->note);
    }
    if (leavesOutRepeats(engine)) leaveOutRepeats(result);
    return result;
}

} // namespace starter
