/*
 * Splits PC paths into UTF-8 names and compares names byte by byte, folding only ASCII letters.
 */
#include "platform/common/host_names.h"

#include "platform/common/cp437.h"

namespace {

// Bytes of multi-byte UTF-8 characters pass unchanged, so é and É stay different.
char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::vector<std::string> hostNamesOf(const Text& components) {
    std::vector<std::string> names;
    if (components.empty()) return names;
    names.emplace_back();
    for (uint16_t i = 0; i < components.length(); ++i) {
        const uint8_t byte = components[i];
        // A trailing backslash leaves an empty last name: "A\" gives "A" and "".
        if (byte == '\\') names.emplace_back();
        else if (byte < 0x80) names.back() += static_cast<char>(byte);
        else appendUtf8(names.back(), cp437ToUnicode[byte]);
    }
    return names;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}
