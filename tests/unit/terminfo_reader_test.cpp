// The program reads the terminfo database and fills in parameterised
// capabilities itself; ncurses' tinfo, linked into the tests only, is the
// reference. Every entry installed on the machine is compared, capability
// by capability, and the formatter on every parameterised capability they
// hold as well as on patterns that use the rest of the language. The
// database is the system's, or the folders of TERMINFO_DIRS when it is set
// (which both readers then take as well).
#include <curses.h>
#include <dirent.h>
#include <term.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/terminal/terminfo_parameters.h"
#include "platform/posix/terminal/terminfo_posix.h"

namespace {

// Extended capabilities (flags, numbers and strings) that entries carry
// beside the standard ones, which are all compared.
const char* const extendedStrings[] = {"Ss",   "Se",    "Cs", "Cr", "Ms", "kDC3",
                                       "kUP5", "Smulx", "E3", "TS", "XM", "rmxx"};
const char* const extendedNumbers[] = {"U8", "RGB"};
const char* const extendedFlags[] = {"XT", "AX", "Tc", "RGB", "G0"};
const char* const parameterNames[] = {"cup", "csr", "setaf", "setab", "cuf", "hpa", "ech", "Ss"};

std::vector<std::string> databaseFolders() {
    const char* list = std::getenv("TERMINFO_DIRS");
    if (list == nullptr || *list == '\0') return {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::vector<std::string> folders;
    std::string rest = list;
    for (size_t colon; (colon = rest.find(':')) != std::string::npos; rest.erase(0, colon + 1)) {
        folders.push_back(rest.substr(0, colon));
    }
    folders.push_back(rest);
    return folders;
}

std::vector<std::string> installedTypes() {
    std::set<std::string> types;
    for (const std::string& folder : databaseFolders()) {
        DIR* top = opendir(folder.c_str());
        if (top == nullptr) continue;
        while (const dirent* initial = readdir(top)) {
            if (initial->d_name[0] == '.') continue;
            DIR* inner = opendir((folder + "/" + initial->d_name).c_str());
            if (inner == nullptr) continue;
            while (const dirent* entry = readdir(inner)) {
                if (entry->d_name[0] != '.') types.insert(entry->d_name);
            }
            closedir(inner);
        }
        closedir(top);
    }
    return {types.begin(), types.end()};
}

// ncurses' values in the program's terms: nullptr, -1 and false for a
// capability the entry lacks or cancels.
const char* referenceString(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}
int referenceNumber(const char* name) {
    const int value = tigetnum(name);
    return value < 0 ? -1 : value;
}
bool referenceFlag(const char* name) { return tigetflag(name) > 0; }

bool loadReference(const std::string& type) {
    int status = 0;
    return setupterm(type.c_str(), -1, &status) == OK && status == 1;
}

// tiparm's answer is a C string, so it ends where a %c made a zero byte;
// the formatter sends that byte as 0200 instead (its own case below). Up
// to there the two agree; the rest only the formatter has.
void expectFilledAsTiparm(const char* pattern, int first, int second) {
    const std::string ours = terminfo::fill(pattern, first, second);
    const std::string theirs = tiparm(pattern, first, second);
    const bool endedAtZero = std::strstr(pattern, "%c") != nullptr && ours.size() > theirs.size() &&
                             ours.compare(0, theirs.size(), theirs) == 0 && ours[theirs.size()] == '\x80';
    if (!endedAtZero) {
        EXPECT_EQ(ours, theirs) << pattern << " " << first << "," << second;
    }
}

TEST(TerminfoReader, EveryInstalledEntryReadsAsNcursesReadsIt) {
    const std::vector<std::string> types = installedTypes();
    ASSERT_GE(types.size(), 5u) << "the terminfo database is missing";
    size_t compared = 0;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        terminfo::Entry entry;
        ASSERT_TRUE(entry.load(type.c_str()));
        if (!loadReference(type)) {
            // setupterm refuses a printer (hc) and a generic type (gn), which
            // curses cannot draw on: nothing of ncurses' to compare with. The
            // reader must see why.
            EXPECT_TRUE(entry.flag("hc") || entry.flag("gn"));
            continue;
        }
        ++compared;
        const auto sameString = [&](const char* name) {
            const char* ours = entry.string(name);
            const char* theirs = referenceString(name);
            EXPECT_EQ(ours == nullptr, theirs == nullptr) << name;
            if (ours != nullptr && theirs != nullptr) {
                EXPECT_STREQ(ours, theirs) << name;
            }
        };
        // ncurses' own tables of the standard names, in <term.h>'s order.
        for (int i = 0; strnames[i] != nullptr; ++i) sameString(strnames[i]);
        for (int i = 0; numnames[i] != nullptr; ++i) {
            // setupterm puts the size it finds (or 80x24) in cols and lines.
            const std::string name = numnames[i];
            if (name == "cols" || name == "lines") continue;
            EXPECT_EQ(entry.number(numnames[i]), referenceNumber(numnames[i])) << name;
        }
        for (int i = 0; boolnames[i] != nullptr; ++i)
            EXPECT_EQ(entry.flag(boolnames[i]), referenceFlag(boolnames[i]));
        for (const char* name : extendedStrings) sameString(name);
        for (const char* name : extendedNumbers) EXPECT_EQ(entry.number(name), referenceNumber(name)) << name;
        for (const char* name : extendedFlags) EXPECT_EQ(entry.flag(name), referenceFlag(name)) << name;
    }
    EXPECT_GT(compared, types.size() / 2) << "ncurses refused most entries";
}

TEST(TerminfoReader, EveryParameterisedCapabilityFillsInAsTiparmDoes) {
    for (const std::string& type : installedTypes()) {
        SCOPED_TRACE(type);
        terminfo::Entry entry;
        ASSERT_TRUE(entry.load(type.c_str()));
        for (const char* name : parameterNames) {
            const char* pattern = entry.string(name);
            if (pattern == nullptr) continue;
            for (int first = 0; first < 260; first += first < 20 ? 1 : 7) {
                for (const int second : {0, 1, 9, 79, 200}) {
                    SCOPED_TRACE(name);
                    expectFilledAsTiparm(pattern, first, second);
                }
            }
        }
    }
}

// The parts of the language the installed entries may not use.
TEST(TerminfoReader, TheWholeParameterLanguageFillsInAsTiparmDoes) {
    const char* const patterns[] = {
        "%p1%c%p2%c",                                // characters
        "%p1%x;%p1%X;%p1%o;%p1%02d;%p1%3d;%p1%-3d|", // printf's conversions
        "%p1%:-4d|%p1%#x|%p1%.3d",
        "%'A'%p1%+%c%{10}%p2%*%d", // constants and arithmetic
        "%p1%p2%-%d %p1%p2%/%d %p1%p2%m%d %p1%p2%&%d %p1%p2%|%d %p1%p2%^%d",
        "%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d%p1%p2%A%d%p1%p2%O%d%p1%!%d%p1%~%d",
        "%i%p1%d;%p2%d",          // counted from 1
        "%i%p1%d%i%p1%d",         // ... once, however often it is said
        "%p1%Pa%p2%PZ%gZ%ga%+%d", // variables
        "%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
        "%?%p1%t%?%p2%tboth%eone%;%eneither%;", // nested conditions
        "a%%b$<5>c$<2/*>",                      // a percent sign; padding kept
    };
    for (const char* pattern : patterns) {
        for (const int first : {0, 1, 7, 8, 15, 16, 65, 255}) {
            for (const int second : {0, 3, 79}) expectFilledAsTiparm(pattern, first, second);
        }
    }
}

// A %c whose byte is zero (the value 0, 256, 512, ...) goes out as 0200,
// the byte a seven-bit terminal reads as that zero, and what follows it
// is sent too: a NUL would end the capability for every reader of C text
// and leave the terminal waiting for the rest of its sequence.
TEST(TerminfoReader, ACharacterWhoseByteIsZeroIsSentAs0200) {
    const struct {
        const char* pattern;
        int first;
        int second;
        std::string sent;
    } cases[] = {
        {"%p1%c", 0, 0, "\x80"},
        {"%p1%c", 256, 0, "\x80"},
        {"%p1%c", 257, 0, "\x01"},
        {"\033&a%p1%c%p2%cX", 512, 65,
         "\033&a\x80"
         "AX"},
        {"\020%i%p1%c", 255, 0, "\020\x80"}, // the column byte of a printer's hpa
        {"%p1%c%p2%c", 1, 0, "\x01\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminfo::fill(c.pattern, c.first, c.second), c.sent) << c.pattern << " " << c.first;
    }
    // Where tiparm's string ends early, it ends right where the 0200 is.
    EXPECT_STREQ(tiparm("\033&a%p1%c%p2%cX", 512, 65), "\033&a");
}

// A terminfo file may ask for numbers no int holds: constants, sums,
// differences and products keep their low 32 bits, as tiparm's do. The
// least int divided by -1, on which tiparm's division traps, is itself.
TEST(TerminfoReader, ArithmeticBeyondAnIntWrapsAsTiparmDoes) {
    const char* const patterns[] = {
        "%{99999999999}%d;%{2147483648}%d;%{4294967297}%d",
        "%p1%p2%+%d;%p1%p2%-%d;%p2%p1%-%d;%p1%p2%*%d",
        "%{99999999999}%p1%*%{2147483647}%+%d",
        "%i%p1%d;%p2%d",
        "%p1%{2}%/%d;%p1%{7}%m%d",
    };
    for (const char* pattern : patterns) {
        for (const int first : {0, 17, INT_MAX, INT_MIN}) {
            for (const int second : {-1, 42, INT_MAX, INT_MIN}) expectFilledAsTiparm(pattern, first, second);
        }
    }
    EXPECT_EQ(terminfo::fill("%p1%p2%/%d;%p1%p2%m%d", INT_MIN, -1), "-2147483648;0");
}

// A width beyond any terminal's is kept to 200, so that a pattern cannot
// make the formatter write a billion blanks for every cell.
TEST(TerminfoReader, AHugeWidthIsKeptTo200) {
    EXPECT_EQ(terminfo::fill("%p1%999999999d", 5, 0), std::string(199, ' ') + "5");
    EXPECT_EQ(terminfo::fill("%p1%.999999999d", 5, 0), std::string(199, '0') + "5");
}

// A terminal type is a file name in the database, nothing that climbs out
// of it; one that does not exist, or a file that is no entry, reads as none.
TEST(TerminfoReader, UnknownTypesAndFilesThatAreNoEntriesAreRefused) {
    terminfo::Entry entry;
    for (const char* type : {"no-such-terminal", "", "../x/xterm", "x/../../xterm", ".hidden"}) {
        EXPECT_FALSE(entry.load(type)) << type;
    }
    EXPECT_FALSE(entry.loadFile("/etc/passwd"));
    EXPECT_FALSE(entry.loadFile("/dev/null"));
    EXPECT_EQ(entry.string("cup"), nullptr);
}

// $TERMINFO is looked in first, its entries by their first letter or, as
// on file systems that do not tell letters' cases apart, its hex code.
TEST(TerminfoReader, TheTerminfoVariableNamesAFolderLookedInFirst) {
    char folder[] = "/tmp/portalix-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = folder;
    const std::string copy = "mkdir -p " + root + "/m " + root + "/6e && cp /lib/terminfo/v/vt100 " + root +
                             "/m/mine && cp /lib/terminfo/x/xterm-256color " + root + "/6e/nohex";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    setenv("TERMINFO", folder, 1);
    terminfo::Entry mine;
    terminfo::Entry hex;
    const bool mineRead = mine.load("mine");
    const bool hexRead = hex.load("nohex");
    unsetenv("TERMINFO");
    std::system(("rm -rf " + root).c_str());
    ASSERT_TRUE(mineRead);
    ASSERT_TRUE(hexRead);
    EXPECT_EQ(mine.number("colors"), -1);
    EXPECT_EQ(hex.number("colors"), 256);
}

} // namespace
