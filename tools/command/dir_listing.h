// The DIR command: the listing of the current directory in the PC's
// layout, and its page-wise showing with "/P".
//
// Names are shown in capitals, split into the 8.3 columns; a base longer
// than 8 or an extension longer than 3 is shown whole and pushes the rest
// of its line to the right. Names starting with a dot are hidden files on
// this host and are left out, except "." and "..". The listing is sorted
// by name, "." and ".." first.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace interpreter {

struct ListedFile {
    std::string name;
    bool folder = false;
    uint64_t size_bytes = 0;
    std::tm modified{}; // local time
};

// Whether a directory entry's name is listed for pattern (empty: every
// name): hidden names never are. Decided from the name alone, so that only
// the names listed need to be looked up.
bool isListed(std::string_view name, std::string_view pattern);

// The text as it may go to a terminal: each control character, the C1
// codes of UTF-8 included, becomes "?", so that a name cannot act on the
// screen it is listed on.
std::string visibleText(std::string_view text);

// One line of the listing: name, extension, size or <DIR>, date MM-DD-YY
// and time like 12:34p.
std::string entryLine(const ListedFile& file);

// The folder as the PC would name it: "/work/main" is "C:\WORK\MAIN".
std::string driveTitle(std::string_view hostFolder);

// Every line of the listing, from the blank line before the header to the
// free space, for the files that match pattern (empty: every file).
std::vector<std::string> listingLines(std::string_view hostFolder, std::vector<ListedFile> files,
                                      std::string_view pattern, uint64_t free_bytes);

// Where the lines go, and the pause between pages.
class ListingOutput {
public:
    virtual void writeLine(const std::string& line) = 0;
    // Shows the prompt and waits for a key; false when the user broke off.
    virtual bool pause() = 0;

protected:
    ~ListingOutput() = default;
};

inline constexpr size_t linesPerPage = 23;
inline constexpr const char* pausePrompt = "Press any key to continue . . .";

// Writes the lines, with a pause after each page when paged is set and
// more lines follow. False when the user broke off at a pause.
bool showListing(const std::vector<std::string>& lines, bool paged, ListingOutput& output);

// What the words after DIR ask for.
struct DirRequest {
    bool paged = false;
    std::string pattern;
    std::string error; // the message for a request that cannot be done
};
DirRequest parseDirArguments(const std::vector<std::string>& words);

} // namespace interpreter
