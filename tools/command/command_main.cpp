// The command interpreter that ships beside Portalix. It takes one command
// line behind "/C": DIR is its own; any other first word names a program,
// which replaces the interpreter with the rest of the line as its
// arguments. Nothing is quoted, expanded or redirected, so a line typed
// into a menu can start the program it names and nothing else. The game's
// own file names (its parameter file, its PWADs) are found by the game
// starter DOOM2, which knows how each engine takes them.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/command/dir_command.h"
#include "tools/command/dos_names.h"
#include "tools/command/program_lookup.h"

namespace {

// The statuses a shell gives: nothing of that name, or found but not a
// program this system can run. Portalix goes on either way; a script
// calling the interpreter can tell.
constexpr int notFoundStatus = 127;
constexpr int cannotRunStatus = 126;

int badCommand(int status) {
    static constexpr char message[] = "Bad command or file name\r\n";
    // A message that cannot be written is lost; the status still tells.
    const ssize_t written = write(STDOUT_FILENO, message, sizeof message - 1);
    static_cast<void>(written);
    return status;
}

int startProgram(const std::vector<std::string>& words, const std::string& ownFolder) {
    const auto program = interpreter::findProgram(words[0], std::getenv("PATH"), ownFolder);
    if (!program) return badCommand(notFoundStatus);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program->c_str()));
    for (auto word = words.begin() + 1; word != words.end(); ++word) argv.push_back(const_cast<char*>(word->c_str()));
    argv.push_back(nullptr);
    execv(program->c_str(), argv.data());
    return badCommand(cannotRunStatus);
}

int runLine(const std::string& line, const std::string& ownFolder) {
    const std::vector<std::string> words = interpreter::splitArguments(line);
    if (words.empty()) return 0;
    if (interpreter::sameLetters(words[0], "DIR")) {
        return interpreter::runDirCommand({words.begin() + 1, words.end()});
    }
    return startProgram(words, ownFolder);
}

} // namespace

// The line is normally one argument; when a caller split it, the pieces
// are joined again with blanks.
int main(int argc, char** argv) {
    if (argc < 3 || !interpreter::sameLetters(argv[1], "/C")) return 0;
    std::string line = argv[2];
    for (int i = 3; i < argc; ++i) line += std::string(" ") + argv[i];
    return runLine(line, interpreter::ownFolderOf(argv[0]));
}
