// The DOOM II engines the starter knows, and what each of them gets.
//
// The game command line is made for DOOM II itself; the engines take it
// as it is, except for the arguments one of them is known to fail on,
// which are left out for that engine alone: dsda-doom gets no -devparm
// (it crashes on it) and each option once (it warns of a repeat), Woof no
// -nojoy (it stops on it).
#pragma once
#include <string>
#include <vector>

namespace starter {

// The engines tried, in order, when none is named: Chocolate Doom, Crispy
// Doom, Woof (Debian's woof-doom installs it as woof) and dsda-doom. In
// Debian 12 prboom-plus is only a link to dsda-doom.
const std::vector<std::string>& searchedEngines();

// The engine's own name for a program path: its file name, in small
// letters and without ".exe" ("/usr/games/dsda-doom" is "dsda-doom").
std::string engineName(const std::string& program);

struct EngineArguments {
    std::vector<std::string> arguments;
    // One line for each argument left out, saying why.
    std::vector<std::string> notes;
};

// The arguments as the engine named engine gets them.
EngineArguments argumentsFor(const std::string& engine, const std::vector<std::string>& arguments);

} // namespace starter
