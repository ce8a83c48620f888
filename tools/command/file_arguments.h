// The game's file arguments found the way Portalix finds its own files.
// On the PC the system resolves the names the game opens: any letter case,
// the 8.3 form, the drive C:. Here the host would take them literally, so
// before the game starts its "@name" and the names of its -FILE group are
// turned into the host's spelling of the files they stand for.
#pragma once
#include <string>
#include <vector>

namespace interpreter {

// The host file that name (UTF-8, the PC's way of naming files) stands
// for, written relative to the current directory when the name was; the
// name unchanged when it finds no plain file.
std::string hostFileName(const std::string& name);

// The arguments with "@name" and each name after -FILE (up to the next
// argument that begins with "-") resolved; every other argument as it is.
std::vector<std::string> resolveFileArguments(const std::vector<std::string>& arguments);

} // namespace interpreter
