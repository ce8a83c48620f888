// File names and command lines the PC way.
#include "tools/command/dos_names.h"

namespace interpreter {

namespace {

// Compares, matches and splits names byte by byte. Only a to z are folded, so bytes of UTF-8
// characters stay as they are and the locale has no say. Comparison, capitals and wildcards share
// this folding and therefore agree on which letters are equal.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Matching with one remembered star: on a mismatch the star takes one more
// character and matching resumes behind it.
bool globMatches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star takes nothing at first. A later star replaces the remembered one, as what
            // came before it has already matched.
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            // With "*.c" and "a.b.c" the first dot matches but 'c' meets 'b'; the star then grows
            // until it holds "a.b" and the rest fits.
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Stars left over match the empty rest; anything else left in the pattern means no match.
    return p == pattern.size();
}

std::string padded(const std::string& text, size_t width) {
    // The size test also keeps the unsigned subtraction from wrapping round.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

} // namespace

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}

bool wildcardMatches(std::string_view pattern, std::string_view name) {
    if (globMatches(pattern, name)) return true;
    // "*.*" fails on "README" for want of a dot, so it is tried again as "*". Names with a dot get
    // no second try, or "*c.*" would take "x.c".
    const bool anyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
    return anyExtension && name.find('.') == std::string_view::npos &&
           globMatches(pattern.substr(0, pattern.size() - 2), name);
}

ShortName splitName(std::string_view name) {
    // "a.tar.gz" splits into "A.TAR" and "GZ".
    const size_t dot = name.rfind('.');
    if (name == "." || name == ".." || dot == std::string_view::npos) {
        return ShortName{upperCase(name), std::string()};
    }
    return ShortName{upperCase(name.substr(0, dot)), upperCase(name.substr(dot + 1))};
}

std::string listingName(std::string_view name) {
    const ShortName parts = splitName(name);
    return padded(parts.base, 8) + " " + padded(parts.extension, 3);
}

std::vector<std::string> splitArguments(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Blanks at the end of the line leave start equal to i, so no empty word is added.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

} // namespace interpreter
