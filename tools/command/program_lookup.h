// Finding the program a command line names: in the current directory
// first, then along PATH, then in the interpreter's own folder (where the
// build puts the game starter), with the letters of the name compared
// without regard to case, as the PC's file system compares them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace interpreter {

// The executable regular file in folder whose name is name in any letter
// case; a name spelled exactly so wins over other spellings.
std::optional<std::string> findInFolder(const std::string& folder, std::string_view name);

// The program for the command word: a word with a slash is a path of its
// own; any other is looked for in the current directory, then in each
// folder of pathVariable (colon-separated; may be null), then in ownFolder
// (empty: none).
std::optional<std::string> findProgram(std::string_view word, const char* pathVariable,
                                       const std::string& ownFolder = {});

// The folder of the running program, from /proc/self/exe, else from
// argv0 when it names a path; empty when neither tells.
std::string ownFolderOf(const char* argv0);

} // namespace interpreter
