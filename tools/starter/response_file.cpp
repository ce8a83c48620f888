// Parameter files split into arguments.
#include "tools/starter/response_file.h"

namespace starter {

namespace {

constexpr char endOfFileMark = '\x1A';

// Every control character counts as a blank, as the engines' isspace()
// takes CR, LF, tab and form feed alike.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != endOfFileMark; }

bool endsLine(char c) { return c == '\r' || c == '\n'; }

} // namespace

std::vector<std::string> splitResponseFile(std::string_view contents) {
    contents = contents.substr(0, contents.find(endOfFileMark));
    std::vector<std::string> arguments;
    size_t i = 0;
    while (i < contents.size()) {
        if (isBlank(contents[i])) {
            ++i;
        } else if (contents[i] == '"') {
            const size_t start = ++i;
            while (i < contents.size() && contents[i] != '"' && !endsLine(contents[i])) ++i;
            arguments.emplace_back(contents.substr(start, i - start));
            if (i < contents.size()) ++i;
        } else {
            const size_t start = i;
            while (i < contents.size() && !isBlank(contents[i])) ++i;
            arguments.emplace_back(contents.substr(start, i - start));
        }
    }
    return arguments;
}

} // namespace starter
