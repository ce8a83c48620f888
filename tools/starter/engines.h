// The DOOM II engines the starter knows, and what each of them gets.
//
// The game command line is made for DOOM II itself; the engines take it
// as it is, except for the arguments one of them is known to fail on or
// not to honour, which are left out for that engine alone: dsda-doom gets
// no -devparm (it crashes on it) and each option once (it warns of a
// repeat), Woof no -nojoy (it stops on it), Doomsday no -nosfx or -nosound
// (it crashes on them) and no -devparm (it does nothing with it). Doomsday
// also wants the IWAD's folder and a game id in place of the IWAD file.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace starter {

// The engines tried, in order, when none is named: Chocolate Doom, Crispy
// Doom, Woof (Debian's woof-doom installs it as woof), dsda-doom and
// Doomsday. Debian's doom and boom are links to one of them (through
// /etc/alternatives), and its prboom-plus package holds no program.
const std::vector<std::string>& searchedEngines();

// The engine's own name for a program path: its file name, in small
// letters and without ".exe" ("/usr/games/dsda-doom" is "dsda-doom").
std::string engineName(const std::string& program);

// Which engine a program is, from the program named and each link
// followed from it to the program itself ("/usr/games/doom",
// "/etc/alternatives/doom", "/usr/games/dsda-doom"): the known engine
// nearest the end (Debian's doomsday is a link to doomsday-2.3.1), else
// the program's own name.
std::string engineOf(const std::vector<std::string>& links);

struct EngineArguments {
    std::vector<std::string> arguments;
    // One line for each kind of argument left out, saying why.
    std::vector<std::string> notes;
};

// The arguments as the engine gets them; label names it in the notes.
EngineArguments argumentsFor(const std::string& engine, const std::vector<std::string>& arguments,
                             const std::string& label);
inline EngineArguments argumentsFor(const std::string& engine, const std::vector<std::string>& arguments) {
    return argumentsFor(engine, arguments, engine);
}

// Doomsday's game id for an IWAD by its file name: DOOM2.WAD is doom2,
// freedoom2.wad doom2-freedoom; nothing for another name.
std::optional<std::string> doomsdayGameByName(const std::string& iwad);

// Doomsday's game id for an IWAD by its lump directory (the 16-byte
// entries as the file holds them): Freedoom's IWADs hold a lump named
// FREEDOOM; any other, or none read, is DOOM II.
std::string doomsdayGameByLumps(const std::optional<std::string>& directory);

// The folder a file's path names ("." for a bare name), as Doomsday's
// -iwad wants it.
std::string folderOf(const std::string& path);

} // namespace starter
