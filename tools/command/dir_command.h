// DIR on this host: reads the current directory and the free space, and
// shows the listing on standard output, pausing on the terminal.
#pragma once
#include <string>
#include <vector>

namespace interpreter {

// The words after DIR; returns the interpreter's exit code.
int runDirCommand(const std::vector<std::string>& words);

} // namespace interpreter
