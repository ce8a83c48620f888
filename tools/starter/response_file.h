// Parameter files read the way the engines read a response file: the
// whole file, every line, split at blanks and line ends; a double quote
// holds blanks inside one argument up to the next quote or the line's end.
// A Ctrl-Z ends the file, as on the PC, where an editor may leave one.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace starter {

std::vector<std::string> splitResponseFile(std::string_view contents);

} // namespace starter
