// File names and command lines the PC way: wildcards, the 8.3 columns of
// a listing, letters compared without regard to case, words split at
// blanks.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace interpreter {

// True when the names are the same letters, whatever their case.
bool sameLetters(std::string_view a, std::string_view b);
std::string upperCase(std::string_view text);

// '*' stands for any run of characters and '?' for any one; letters match
// without regard to case. A pattern ending in ".*" also takes names that
// have no extension at all, so "*.*" takes every name.
bool wildcardMatches(std::string_view pattern, std::string_view name);

struct ShortName {
    std::string base;
    std::string extension;
};
// The name in capitals, split at its last dot; "." and ".." have no
// extension.
ShortName splitName(std::string_view name);
// The first columns of a listing line: the base padded to 8, a blank, the
// extension padded to 3, counted in characters as the terminal shows them
// in the locale's character set. A longer part is shown whole, so that the
// name read off the listing is the name to type.
std::string listingName(std::string_view name);

// The words of a command line: split at blanks and tabs, nothing quoted,
// nothing expanded.
std::vector<std::string> splitArguments(std::string_view line);

} // namespace interpreter
