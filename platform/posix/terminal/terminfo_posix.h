// A thin wrapper over the terminfo database (ncurses' tinfo). Its header
// defines macros named like ordinary words (columns, lines, bell), so it
// is kept out of every other file.
#pragma once
#include <string>

namespace terminfo {

// Loads the entry of the terminal type (nullptr: $TERM) for the terminal
// on fd; false when there is no such entry.
bool load(const char* terminalType, int fd);
// A string capability, or nullptr when the entry lacks it.
const char* string(const char* capability);
// A numeric capability, or -1 when the entry lacks it.
int number(const char* capability);
// A boolean capability; false when the entry lacks it.
bool flag(const char* capability);
// A parameterised pattern (a capability's value) with its parameters
// filled in by terminfo's own formatter.
std::string fill(const char* pattern, int first, int second);

} // namespace terminfo
