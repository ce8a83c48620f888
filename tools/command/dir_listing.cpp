// The DIR command's listing and its pages.
#include "tools/command/dir_listing.h"

#include <algorithm>
#include <cstdio>

#include "tools/command/dos_names.h"

namespace interpreter {

namespace {

// Builds the DIR listing as strings and shows it in pages, without touching the terminal or the
// file system itself. parseDirArguments turns the words into a request, listingLines filters,
// sorts and sums the files it is given, and showListing passes the finished lines to a
// ListingOutput, which does the writing and waiting.
std::string formatted(const char* format, auto... values) {
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

std::string dateText(const std::tm& time) {
    // tm_mon counts from 0 and tm_year from 1900, so the year 2024 is held as 124 and shown as 24.
    return formatted("%02d-%02d-%02d", time.tm_mon + 1, time.tm_mday, time.tm_year % 100);
}

std::string timeText(const std::tm& time) {
    // Hours 0 and 12 both show as 12: 00:05 gives "12:05a" and 13:05 gives " 1:05p".
    const int hour = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
    return formatted("%2d:%02d%c", hour, time.tm_min, time.tm_hour < 12 ? 'a' : 'p');
}

bool listedBefore(const ListedFile& a, const ListedFile& b) {
    const auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    const std::string upperA = upperCase(a.name), upperB = upperCase(b.name);
    // Names that differ only in case are ordered by their exact bytes, so the result does not
    // depend on the order in which the files arrived.
    return upperA != upperB ? upperA < upperB : a.name < b.name;
}

} // namespace

bool isListed(std::string_view name, std::string_view pattern) {
    // Reads the first character unchecked, so name must not be empty.
    const bool hidden = name[0] == '.' && name != "." && name != "..";
    return !hidden && (pattern.empty() || wildcardMatches(pattern, name));
}

std::string visibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A C1 code takes two bytes in UTF-8, 0xC2 and then 0x80 to 0x9F; both are replaced by a
        // single "?". Other characters that begin with 0xC2 pass unchanged.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) ++i;
        shown += byte < 0x20 || byte == 0x7F || c1 ? '?' : text[i];
    }
    return shown;
}

std::string entryLine(const ListedFile& file) {
    const std::string size = file.folder ? std::string("<DIR>") : std::to_string(file.size_bytes);
    return formatted("%s %9s %s %s", listingName(file.name).c_str(), size.c_str(), dateText(file.modified).c_str(),
                     timeText(file.modified).c_str());
}

std::string driveTitle(std::string_view hostFolder) {
    std::string title = "C:";
    for (const char c : upperCase(hostFolder)) title += c == '/' ? '\\' : c;
    // Only an empty folder leaves the bare "C:"; the root "/" has already become "C:\" in the
    // loop.
    return title == "C:" ? "C:\\" : title;
}

std::vector<std::string> listingLines(std::string_view hostFolder, std::vector<ListedFile> files,
                                      std::string_view pattern, uint64_t free_bytes) {
    std::vector<std::string> lines = {"", " Volume in drive C has no label",
                                      " Directory of " + driveTitle(hostFolder), ""};
    // Filtering comes before the empty test, so a folder with nothing but hidden names also gives
    // "File not found", without totals or free space.
    std::erase_if(files, [pattern](const ListedFile& file) { return !isListed(file.name, pattern); });
    if (files.empty()) {
        lines.push_back("File not found");
        return lines;
    }
    std::sort(files.begin(), files.end(), listedBefore);
    uint64_t total_bytes = 0;
    for (const ListedFile& file : files) {
        lines.push_back(entryLine(file));
        // Folders count in the number of files below but add nothing to the bytes.
        if (!file.folder) total_bytes += file.size_bytes;
    }
    lines.push_back(
        formatted("%8zu file(s)%10llu bytes", files.size(), static_cast<unsigned long long>(total_bytes)));
    lines.push_back(formatted("%21llu bytes free", static_cast<unsigned long long>(free_bytes)));
    return lines;
}

bool showListing(const std::vector<std::string>& lines, bool paged, ListingOutput& output) {
    size_t onPage = 0;
    for (const std::string& line : lines) {
        // Tested before a line is written, so the pause comes only when another line follows: 23
        // lines show without a pause, 24 pause once.
        if (paged && onPage == linesPerPage) {
            if (!output.pause()) return false;
            onPage = 0;
        }
        output.writeLine(line);
        ++onPage;
    }
    return true;
}

DirRequest parseDirArguments(const std::vector<std::string>& words) {
    DirRequest request;
    for (const std::string& word : words) {
        if (sameLetters(word, "/P")) {
            request.paged = true;
        } else if (word[0] == '/') {
            request.error = "Invalid switch - " + word;
        } else if (request.pattern.empty()) {
            request.pattern = word;
        } else {
            request.error = "Too many parameters - " + word;
        }
        // Stops at the first bad word, so the message names that one and a later word cannot
        // replace it.
        if (!request.error.empty()) break;
    }
    return request;
}

} // namespace interpreter
