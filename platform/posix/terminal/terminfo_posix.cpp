/*
 * Finds the compiled terminfo entry of a terminal type, reads it whole into memory and answers
 * questions about its capabilities by name. A load goes through the search folders until a file
 * both reads and parses; parsing only works out where each table lies and checks once that all of
 * them fit in the bytes. The lookups then decode single values on demand from those same bytes,
 * first by the standard table's position, otherwise by the names the entry carries itself. Strings
 * are handed out as pointers into the entry's bytes, so they last only until the next load. A load
 * that fails to read or parse leaves the entry empty, not half filled.
 */
#include "platform/posix/terminal/terminfo_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace terminfo {

namespace {

// Octal, as the format is usually described: 0432 is 0x011A, so the file begins with the bytes 1A
// 01, low byte first.
constexpr int legacyMagic = 0432;
// 01036 is 0x021E, the bytes 1E 02. Only the numbers grow to four bytes under this magic; the
// header and the string offsets stay at two.
constexpr int wideNumbersMagic = 01036; // ncurses 6.1: numbers of 32 bits
// Six 16-bit words: the magic, then the sizes of the names, flags, numbers, string offsets and
// string texts.
constexpr size_t headerBytes = 12;
// Five 16-bit words: the counts of flags, numbers and strings, a word that is not used here, and
// the byte size of the string table.
constexpr size_t extendedHeaderBytes = 10;
// Compiled entries are far smaller; ncurses refuses larger ones too.
constexpr size_t largestEntry = 32768;

// Unscoped, so that a Kind compares directly with the plain char in the table below and passes as
// the int that extendedIndex takes.
enum Kind : char { flagKind = 'f', numberKind = 'n', stringKind = 's' };

// Every standard capability by its short name, with its kind and its place
// in the order of <term.h>, which the compiled format keeps; sorted by
// name for a binary search.
struct Standard {
    const char* name;
    // A char and not a Kind, because a literal such as 's' does not convert to an enumeration by
    // itself.
    char kind; // a Kind
    // Counted separately for each kind: "bw", "cols" and "cbt" all have index 0, in the flags, the
    // numbers and the strings.
    int index;
};
// The order must be strcmp's, with capitals before small letters ("kUND" before "ka1"). A name out
// of its place can be missed by the search, and would then be looked for among the extended
// capabilities as if it were not standard.
constexpr Standard standards[] = {
    {"OTG1", 's', 402},    {"OTG2", 's', 400},   {"OTG3", 's', 401},   {"OTG4", 's', 403},    {"OTGC", 's', 410},
    {"OTGD", 's', 407},    {"OTGH", 's', 408},   {"OTGL", 's', 405},   {"OTGR", 's', 404},    {"OTGU", 's', 406},
    {"OTGV", 's', 409},    {"OTMT", 'f', 40},    {"OTNL", 'f', 41},    {"OTbc", 's', 397},    {"OTbs", 'f', 37},
    {"OTdB", 'n', 36},     {"OTdC", 'n', 34},    {"OTdN", 'n', 35},    {"OTdT", 'n', 37},     {"OTi2", 's', 394},
    {"OTkn", 'n', 38},     {"OTko", 's', 398},   {"OTma", 's', 399},   {"OTnc", 'f', 39},     {"OTnl", 's', 396},
    {"OTns", 'f', 38},     {"OTpt", 'f', 42},    {"OTrs", 's', 395},   {"OTug", 'n', 33},     {"OTxr", 'f', 43},
    {"acsc", 's', 146},    {"am", 'f', 1},       {"bce", 'f', 28},     {"bel", 's', 1},       {"bicr", 's', 372},
    {"binel", 's', 371},   {"birep", 's', 370},  {"bitwin", 'n', 31},  {"bitype", 'n', 32},   {"blink", 's', 26},
    {"bold", 's', 27},     {"box1", 's', 413},   {"btns", 'n', 30},    {"bufsz", 'n', 16},    {"bw", 'f', 0},
    {"cbt", 's', 0},       {"ccc", 'f', 27},     {"chr", 's', 306},    {"chts", 'f', 23},     {"civis", 's', 13},
    {"clear", 's', 5},     {"cmdch", 's', 9},    {"cnorm", 's', 16},   {"colornm", 's', 373}, {"colors", 'n', 13},
    {"cols", 'n', 0},      {"cpi", 's', 304},    {"cpix", 'f', 35},    {"cps", 'n', 28},      {"cr", 's', 2},
    {"crxm", 'f', 31},     {"csin", 's', 363},   {"csnm", 's', 354},   {"csr", 's', 3},       {"cub", 's', 111},
    {"cub1", 's', 14},     {"cud", 's', 107},    {"cud1", 's', 11},    {"cuf", 's', 112},     {"cuf1", 's', 17},
    {"cup", 's', 10},      {"cuu", 's', 114},    {"cuu1", 's', 19},    {"cvr", 's', 307},     {"cvvis", 's', 20},
    {"cwin", 's', 277},    {"da", 'f', 11},      {"daisy", 'f', 32},   {"db", 'f', 12},       {"dch", 's', 105},
    {"dch1", 's', 21},     {"dclk", 's', 275},   {"defbi", 's', 374},  {"defc", 's', 308},    {"devt", 's', 362},
    {"dial", 's', 280},    {"dim", 's', 30},     {"dispc", 's', 378},  {"dl", 's', 106},      {"dl1", 's', 22},
    {"docr", 's', 352},    {"dsl", 's', 23},     {"ech", 's', 37},     {"ed", 's', 7},        {"ehhlm", 's', 386},
    {"el", 's', 6},        {"el1", 's', 269},    {"elhlm", 's', 387},  {"elohlm", 's', 388},  {"enacs", 's', 155},
    {"endbi", 's', 375},   {"eo", 'f', 5},       {"erhlm", 's', 389},  {"eslok", 'f', 16},    {"ethlm", 's', 390},
    {"evhlm", 's', 391},   {"ff", 's', 46},      {"flash", 's', 45},   {"fln", 's', 273},     {"fsl", 's', 47},
    {"getm", 's', 358},    {"gn", 'f', 6},       {"hc", 'f', 7},       {"hd", 's', 24},       {"hls", 'f', 29},
    {"home", 's', 12},     {"hook", 's', 284},   {"hpa", 's', 8},      {"hs", 'f', 9},        {"ht", 's', 134},
    {"hts", 's', 132},     {"hu", 's', 137},     {"hup", 's', 279},    {"hz", 'f', 18},       {"ich", 's', 108},
    {"ich1", 's', 52},     {"if", 's', 51},      {"il", 's', 110},     {"il1", 's', 53},      {"in", 'f', 10},
    {"ind", 's', 129},     {"indn", 's', 109},   {"initc", 's', 299},  {"initp", 's', 300},   {"invis", 's', 32},
    {"ip", 's', 54},       {"iprog", 's', 138},  {"is1", 's', 48},     {"is2", 's', 49},      {"is3", 's', 50},
    {"it", 'n', 1},        {"kBEG", 's', 186},   {"kCAN", 's', 187},   {"kCMD", 's', 188},    {"kCPY", 's', 189},
    {"kCRT", 's', 190},    {"kDC", 's', 191},    {"kDL", 's', 192},    {"kEND", 's', 194},    {"kEOL", 's', 195},
    {"kEXT", 's', 196},    {"kFND", 's', 197},   {"kHLP", 's', 198},   {"kHOM", 's', 199},    {"kIC", 's', 200},
    {"kLFT", 's', 201},    {"kMOV", 's', 203},   {"kMSG", 's', 202},   {"kNXT", 's', 204},    {"kOPT", 's', 205},
    {"kPRT", 's', 207},    {"kPRV", 's', 206},   {"kRDO", 's', 208},   {"kRES", 's', 211},    {"kRIT", 's', 210},
    {"kRPL", 's', 209},    {"kSAV", 's', 212},   {"kSPD", 's', 213},   {"kUND", 's', 214},    {"ka1", 's', 139},
    {"ka3", 's', 140},     {"kb2", 's', 141},    {"kbeg", 's', 158},   {"kbs", 's', 55},      {"kc1", 's', 142},
    {"kc3", 's', 143},     {"kcan", 's', 159},   {"kcbt", 's', 148},   {"kclo", 's', 160},    {"kclr", 's', 57},
    {"kcmd", 's', 161},    {"kcpy", 's', 162},   {"kcrt", 's', 163},   {"kctab", 's', 58},    {"kcub1", 's', 79},
    {"kcud1", 's', 61},    {"kcuf1", 's', 83},   {"kcuu1", 's', 87},   {"kdch1", 's', 59},    {"kdl1", 's', 60},
    {"ked", 's', 64},      {"kel", 's', 63},     {"kend", 's', 164},   {"kent", 's', 165},    {"kext", 's', 166},
    {"kf0", 's', 65},      {"kf1", 's', 66},     {"kf10", 's', 67},    {"kf11", 's', 216},    {"kf12", 's', 217},
    {"kf13", 's', 218},    {"kf14", 's', 219},   {"kf15", 's', 220},   {"kf16", 's', 221},    {"kf17", 's', 222},
    {"kf18", 's', 223},    {"kf19", 's', 224},   {"kf2", 's', 68},     {"kf20", 's', 225},    {"kf21", 's', 226},
    {"kf22", 's', 227},    {"kf23", 's', 228},   {"kf24", 's', 229},   {"kf25", 's', 230},    {"kf26", 's', 231},
    {"kf27", 's', 232},    {"kf28", 's', 233},   {"kf29", 's', 234},   {"kf3", 's', 69},      {"kf30", 's', 235},
    {"kf31", 's', 236},    {"kf32", 's', 237},   {"kf33", 's', 238},   {"kf34", 's', 239},    {"kf35", 's', 240},
    {"kf36", 's', 241},    {"kf37", 's', 242},   {"kf38", 's', 243},   {"kf39", 's', 244},    {"kf4", 's', 70},
    {"kf40", 's', 245},    {"kf41", 's', 246},   {"kf42", 's', 247},   {"kf43", 's', 248},    {"kf44", 's', 249},
    {"kf45", 's', 250},    {"kf46", 's', 251},   {"kf47", 's', 252},   {"kf48", 's', 253},    {"kf49", 's', 254},
    {"kf5", 's', 71},      {"kf50", 's', 255},   {"kf51", 's', 256},   {"kf52", 's', 257},    {"kf53", 's', 258},
    {"kf54", 's', 259},    {"kf55", 's', 260},   {"kf56", 's', 261},   {"kf57", 's', 262},    {"kf58", 's', 263},
    {"kf59", 's', 264},    {"kf6", 's', 72},     {"kf60", 's', 265},   {"kf61", 's', 266},    {"kf62", 's', 267},
    {"kf63", 's', 268},    {"kf7", 's', 73},     {"kf8", 's', 74},     {"kf9", 's', 75},      {"kfnd", 's', 167},
    {"khlp", 's', 168},    {"khome", 's', 76},   {"khts", 's', 86},    {"kich1", 's', 77},    {"kil1", 's', 78},
    {"kind", 's', 84},     {"kll", 's', 80},     {"km", 'f', 8},       {"kmous", 's', 355},   {"kmov", 's', 171},
    {"kmrk", 's', 169},    {"kmsg", 's', 170},   {"knp", 's', 81},     {"knxt", 's', 172},    {"kopn", 's', 173},
    {"kopt", 's', 174},    {"kpp", 's', 82},     {"kprt", 's', 176},   {"kprv", 's', 175},    {"krdo", 's', 177},
    {"kref", 's', 178},    {"kres", 's', 182},   {"krfr", 's', 179},   {"kri", 's', 85},      {"krmir", 's', 62},
    {"krpl", 's', 180},    {"krst", 's', 181},   {"ksav", 's', 183},   {"kslt", 's', 193},    {"kspd", 's', 184},
    {"ktbc", 's', 56},     {"kund", 's', 185},   {"lf0", 's', 90},     {"lf1", 's', 91},      {"lf10", 's', 92},
    {"lf2", 's', 93},      {"lf3", 's', 94},     {"lf4", 's', 95},     {"lf5", 's', 96},      {"lf6", 's', 97},
    {"lf7", 's', 98},      {"lf8", 's', 99},     {"lf9", 's', 100},    {"lh", 'n', 9},        {"lines", 'n', 2},
    {"ll", 's', 18},       {"lm", 'n', 3},       {"lpi", 's', 305},    {"lpix", 'f', 36},     {"lw", 'n', 10},
    {"ma", 'n', 11},       {"maddr", 'n', 19},   {"mc0", 's', 118},    {"mc4", 's', 119},     {"mc5", 's', 120},
    {"mc5i", 'f', 22},     {"mc5p", 's', 144},   {"mcs", 'n', 21},     {"mcub", 's', 336},    {"mcub1", 's', 330},
    {"mcud", 's', 335},    {"mcud1", 's', 329},  {"mcuf", 's', 337},   {"mcuf1", 's', 331},   {"mcuu", 's', 338},
    {"mcuu1", 's', 333},   {"meml", 's', 411},   {"memu", 's', 412},   {"mgc", 's', 270},     {"mhpa", 's', 328},
    {"minfo", 's', 356},   {"mir", 'f', 13},     {"mjump", 'n', 20},   {"mls", 'n', 22},      {"mrcup", 's', 15},
    {"msgr", 'f', 14},     {"mvpa", 's', 332},   {"ncv", 'n', 15},     {"ndscr", 'f', 26},    {"nel", 's', 103},
    {"nlab", 'n', 8},      {"npc", 'f', 25},     {"npins", 'n', 23},   {"nrrmc", 'f', 24},    {"nxon", 'f', 21},
    {"oc", 's', 298},      {"op", 's', 297},     {"orc", 'n', 24},     {"orhi", 'n', 26},     {"orl", 'n', 25},
    {"orvi", 'n', 27},     {"os", 'f', 15},      {"pad", 's', 104},    {"pairs", 'n', 14},    {"pause", 's', 285},
    {"pb", 'n', 5},        {"pctrm", 's', 383},  {"pfkey", 's', 115},  {"pfloc", 's', 116},   {"pfx", 's', 117},
    {"pfxl", 's', 361},    {"pln", 's', 147},    {"porder", 's', 334}, {"prot", 's', 33},     {"pulse", 's', 283},
    {"qdial", 's', 281},   {"rbim", 's', 348},   {"rc", 's', 126},     {"rcsd", 's', 349},    {"rep", 's', 121},
    {"reqmp", 's', 357},   {"rev", 's', 34},     {"rf", 's', 125},     {"rfi", 's', 215},     {"ri", 's', 130},
    {"rin", 's', 113},     {"ritm", 's', 321},   {"rlm", 's', 322},    {"rmacs", 's', 38},    {"rmam", 's', 152},
    {"rmclk", 's', 276},   {"rmcup", 's', 40},   {"rmdc", 's', 41},    {"rmicm", 's', 323},   {"rmir", 's', 42},
    {"rmkx", 's', 88},     {"rmln", 's', 157},   {"rmm", 's', 101},    {"rmp", 's', 145},     {"rmpch", 's', 380},
    {"rmsc", 's', 382},    {"rmso", 's', 43},    {"rmul", 's', 44},    {"rmxon", 's', 150},   {"rs1", 's', 122},
    {"rs2", 's', 123},     {"rs3", 's', 124},    {"rshm", 's', 324},   {"rsubm", 's', 325},   {"rsupm", 's', 326},
    {"rum", 's', 327},     {"rwidm", 's', 320},  {"s0ds", 's', 364},   {"s1ds", 's', 365},    {"s2ds", 's', 366},
    {"s3ds", 's', 367},    {"sam", 'f', 34},     {"sbim", 's', 346},   {"sc", 's', 128},      {"scesa", 's', 385},
    {"scesc", 's', 384},   {"sclk", 's', 274},   {"scp", 's', 301},    {"scs", 's', 339},     {"scsd", 's', 347},
    {"sdrfq", 's', 310},   {"setab", 's', 360},  {"setaf", 's', 359},  {"setb", 's', 303},    {"setcolor", 's', 376},
    {"setf", 's', 302},    {"sgr", 's', 131},    {"sgr0", 's', 39},    {"sgr1", 's', 392},    {"sitm", 's', 311},
    {"slength", 's', 393}, {"slines", 's', 377}, {"slm", 's', 312},    {"smacs", 's', 25},    {"smam", 's', 151},
    {"smcup", 's', 28},    {"smdc", 's', 29},    {"smgb", 's', 340},   {"smgbp", 's', 341},   {"smgl", 's', 271},
    {"smglp", 's', 342},   {"smglr", 's', 368},  {"smgr", 's', 272},   {"smgrp", 's', 343},   {"smgt", 's', 344},
    {"smgtb", 's', 369},   {"smgtp", 's', 345},  {"smicm", 's', 313},  {"smir", 's', 31},     {"smkx", 's', 89},
    {"smln", 's', 156},    {"smm", 's', 102},    {"smpch", 's', 379},  {"smsc", 's', 381},    {"smso", 's', 35},
    {"smul", 's', 36},     {"smxon", 's', 149},  {"snlq", 's', 314},   {"snrmq", 's', 315},   {"spinh", 'n', 18},
    {"spinv", 'n', 17},    {"sshm", 's', 316},   {"ssubm", 's', 317},  {"ssupm", 's', 318},   {"subcs", 's', 350},
    {"sum", 's', 319},     {"supcs", 's', 351},  {"swidm", 's', 309},  {"tbc", 's', 4},       {"tone", 's', 282},
    {"tsl", 's', 135},     {"u0", 's', 287},     {"u1", 's', 288},     {"u2", 's', 289},      {"u3", 's', 290},
    {"u4", 's', 291},      {"u5", 's', 292},     {"u6", 's', 293},     {"u7", 's', 294},      {"u8", 's', 295},
    {"u9", 's', 296},      {"uc", 's', 136},     {"ul", 'f', 19},      {"vpa", 's', 127},     {"vt", 'n', 6},
    {"wait", 's', 286},    {"widcs", 'n', 29},   {"wind", 's', 133},   {"wingo", 's', 278},   {"wnum", 'n', 12},
    {"wsl", 'n', 7},       {"xenl", 'f', 4},     {"xhp", 'f', 3},      {"xhpa", 'f', 30},     {"xmc", 'n', 4},
    {"xoffc", 's', 154},   {"xon", 'f', 20},     {"xonc", 's', 153},   {"xsb", 'f', 2},       {"xt", 'f', 17},
    {"xvpa", 'f', 33},     {"zerom", 's', 353},
};

// Null for an unknown name and also for a known one of another kind: asking for "am" as a string
// finds the flag and gives null, and the caller goes on to the extended strings.
const Standard* standardOf(const char* name, Kind kind) {
    const Standard* const end = std::end(standards);
    const Standard* found = std::lower_bound(std::begin(standards), end, name, [](const Standard& a, const char* b) {
        return std::strcmp(a.name, b) < 0;
    });
    // The search stops at the first name not less than the one wanted, which may be a different
    // name or the end, so the end is tested before anything is read through the pointer.
    return found != end && found->kind == kind && std::strcmp(found->name, name) == 0 ? found : nullptr;
}

// A signed 16-bit value, low byte first whatever the machine's own order. Both bytes must lie
// inside the data, as nothing is checked here.
int shortAt(const std::vector<char>& data, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
    // The narrowing to 16 bits brings the sign back: FF FF becomes -1 and FE FF becomes -2, the
    // format's marks for absent and cancelled. Without it they would be 65535 and 65534 and pass
    // for sizes or offsets.
    return static_cast<int16_t>(static_cast<uint16_t>(byte(at) | byte(at + 1) << 8));
}

// The same for the 32-bit numbers; all four bytes must lie inside the data.
int32_t longAt(const std::vector<char>& data, size_t at) {
    uint32_t value = 0;
    // From the highest byte down, each shifted up by the next: 00 01 00 00 gives 256. The counter
    // is signed so that the loop can end below zero.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(value);
}

// Numbers start at an even offset from the start of the file: 71 becomes 72, and 72 stays.
size_t evenFrom(size_t at) { return at + (at & 1); }

// The whole file, sized by fstat so that only its own bytes are touched;
// a file that is not there, not regular, or larger than any entry is not read.
// Opening never waits: a FIFO or a device put where an entry belongs
// would otherwise hold the start until something writes to it.
bool readWhole(const char* path, std::vector<char>& data) {
    // O_NOCTTY keeps a terminal device found at this path from becoming the controlling terminal;
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat status {};
    // Asked of the open descriptor and not of the path, so the answer is about the very file that
    // is read below. An empty file is refused here as well.
    const bool fits = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
                      static_cast<size_t>(status.st_size) <= largestEntry;
    if (fits) data.resize(static_cast<size_t>(status.st_size));
    size_t got = 0;
    // A read may bring less than was asked for, so each goes on where the last one ended. When the
    // file does not fit, the loop ends before its first read.
    for (ssize_t n; fits && got < data.size() && (n = read(fd, data.data() + got, data.size() - got)) != 0;) {
        if (n < 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // A read error or a file that became shorter meanwhile leaves got below the size, and the
    // partial contents are refused.
    return fits && got == data.size();
}

// The folders an entry is looked for in, in order.
std::vector<std::string> searchFolders() {
    // The order decides which entry wins when several folders have one: the user's own settings
    // come before the system's.
    std::vector<std::string> folders;
    if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') folders.emplace_back(own);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::string(home) + "/.terminfo");
    }
    if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
        // Split at the colons, with empty items left out: "/a::/b" gives "/a" and "/b".
        for (const char* at = list; *at != '\0';) {
            const char* end = std::strchr(at, ':');
            const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
            if (length > 0) folders.emplace_back(at, length);
            // The colon is stepped over only where there is one; after the last item the step
            // would otherwise pass the terminating zero.
            at += length + (end != nullptr ? 1 : 0);
        }
    }
    // Added whatever the environment says, so an entry missing from the user's folders can still
    // be found here.
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) folders.emplace_back(system);
    return folders;
}

} // namespace

// A null type means the one in TERM. A name refused at the start leaves the entry as it was, while
// a search that finds nothing leaves it empty, since each try clears it.
bool Entry::load(const char* terminalType) {
    const char* type = terminalType != nullptr ? terminalType : std::getenv("TERM");
    // A name that would climb out of the database is no terminal type.
    if (type == nullptr || type[0] == '\0' || type[0] == '.' || std::strchr(type, '/') != nullptr) return false;
    // Two digits and the terminating zero.
    char hex[3];
    // Through unsigned char, so that a first byte of 0x80 or more still prints as two digits and
    // not as a negative number's eight.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(type[0]));
    for (const std::string& folder : searchFolders()) {
        // By its first letter, or its code in hexadecimal where the file
        // system does not tell letters' cases apart.
        for (const std::string& initial : {std::string(1, type[0]), std::string(hex)}) {
            // For xterm in /usr/share/terminfo this gives /usr/share/terminfo/x/xterm first, then
            // /usr/share/terminfo/78/xterm.
            const std::string path = folder + "/" + initial + "/" + type;
            // A file that exists but does not parse does not end the search; the next place gets
            // its turn.
            if (loadFile(path.c_str())) return true;
        }
    }
    return false;
}

// For an entry already in memory, with the same size limit as a file. The bytes must not be this
// entry's own, such as a string it returned, because the entry is emptied before they are copied.
bool Entry::loadBytes(const char* bytes, size_t size) {
    *this = Entry{};
    data_.assign(bytes, bytes + size);
    if (size <= largestEntry && parse()) return true;
    *this = Entry{};
    return false;
}

// The entry is cleared before the parse as well as after a failure: parseExtended only appends to
// the names, so names left from an earlier load would shift every position.
bool Entry::loadFile(const char* path) {
    *this = Entry{};
    if (readWhole(path, data_) && parse()) return true;
    *this = Entry{};
    return false;
}

// Lays the tables out one after another and checks their end once. With 21 bytes of names, 38
// flags and 15 numbers of two bytes, the flags start at 33 and end at 71, the numbers start at 72
// and the string offsets at 102; with 413 strings the texts start at 928.
bool Entry::parse() {
    if (data_.size() < headerBytes) return false;
    const int magic = shortAt(data_, 0);
    if (magic != legacyMagic && magic != wideNumbersMagic) return false;
    // Set before any table is placed, as the room the numbers take, and so the start of the
    // strings, depends on it.
    numberBytes_ = magic == wideNumbersMagic ? 4 : 2;
    const int sizes[5] = {shortAt(data_, 2), shortAt(data_, 4), shortAt(data_, 6), shortAt(data_, 8),
                          shortAt(data_, 10)};
    for (const int size : sizes) {
        // Must come before the conversions to size_t below, where a negative size would turn into
        // a huge one.
        if (size < 0) return false;
    }
    size_t at = headerBytes + static_cast<size_t>(sizes[0]);
    // The counts are the entry's own and may be smaller than the standard table's; a capability
    // past the count simply reads as absent.
    flags_ = Table{at, sizes[1]};
    at = evenFrom(at + static_cast<size_t>(sizes[1]));
    numbers_ = Table{at, sizes[2]};
    at += static_cast<size_t>(sizes[2]) * static_cast<size_t>(numberBytes_);
    strings_ = Table{at, sizes[3]};
    at += static_cast<size_t>(sizes[3]) * 2;
    // String offsets are counted from here, not from the start of the file.
    strings_.texts = at;
    strings_.textsEnd = at + static_cast<size_t>(sizes[4]);
    // This one check covers every table, since each lies before the end of the texts. The sizes
    // are at most 32767 each, so the sums cannot overflow.
    if (strings_.textsEnd > data_.size()) return false;
    at = evenFrom(strings_.textsEnd);
    // The extended capabilities are optional; an entry whose extended
    // part does not read keeps the standard ones.
    if (at + extendedHeaderBytes <= data_.size() && !parseExtended(at)) {
        // Tables and names go together: the parse may have stopped halfway through the names, and
        // extendedIndex relies on both agreeing.
        extendedFlags_ = extendedNumbers_ = extendedStrings_ = Table{};
        extendedNames_.clear();
    }
    return true;
}

// The values come first in the extended string table, the names of all
// extended capabilities after the last value.
bool Entry::parseExtended(size_t at) {
    // The word at offset 6 is passed over; the layout follows from the counts and the table's
    // size.
    const int counts[3] = {shortAt(data_, at), shortAt(data_, at + 2), shortAt(data_, at + 4)};
    const int tableBytes = shortAt(data_, at + 8);
    if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0 || tableBytes < 0) return false;
    at += extendedHeaderBytes;
    extendedFlags_ = Table{at, counts[0]};
    at = evenFrom(at + static_cast<size_t>(counts[0]));
    extendedNumbers_ = Table{at, counts[1]};
    at += static_cast<size_t>(counts[1]) * static_cast<size_t>(numberBytes_);
    extendedStrings_ = Table{at, counts[2]};
    at += static_cast<size_t>(counts[2]) * 2;
    // The offsets of the names follow those of the string values, one for each extended capability
    // of any kind.
    const size_t names = at;
    const int nameCount = counts[0] + counts[1] + counts[2];
    at += static_cast<size_t>(nameCount) * 2;
    extendedStrings_.texts = at;
    extendedStrings_.textsEnd = at + static_cast<size_t>(tableBytes);
    // Everything placed above lies before this end, so the offsets may be read from here on.
    if (extendedStrings_.textsEnd > data_.size()) return false;
    // Name offsets count from the end of the last value, which the header does not give; it is
    // found as the furthest end among the values. Values "ab" at 0 and "c" at 3 end at 3 and 5, so
    // a name with offset 0 begins at 5.
    size_t namesFrom = 0;
    for (int i = 0; i < counts[2]; ++i) {
        const char* value = stringAt(extendedStrings_, i);
        // An absent or cancelled string has no text and takes no room.
        if (value != nullptr) {
            // The value's place in the file less the start of the texts is its offset in the
            // table; its length and the closing zero bring it to the first byte after it.
            const size_t end =
                static_cast<size_t>(value - data_.data()) - extendedStrings_.texts + std::strlen(value) + 1;
            // The largest end is kept, since the values need not be stored in the order of their
            // offsets.
            if (end > namesFrom) namesFrom = end;
        }
    }
    // The same bytes with a later starting point, so stringAt reads and checks names just as it
    // does values.
    Table nameTable{names, nameCount, extendedStrings_.texts + namesFrom, extendedStrings_.textsEnd};
    for (int i = 0; i < nameCount; ++i) {
        const char* name = stringAt(nameTable, i);
        // A capability is found by its name's position, so one missing name would put all later
        // ones out of step; the whole extended part is given up instead.
        if (name == nullptr) return false;
        extendedNames_.push_back(name);
    }
    return true;
}

// Null for an index outside the table, for an absent or cancelled string, and for an offset that
// leads out of the texts. Otherwise the result points into data_ and stays good only as long as
// those bytes do.
const char* Entry::stringAt(const Table& table, int index) const {
    if (index < 0 || index >= table.count) return nullptr;
    const int offset = shortAt(data_, table.at + static_cast<size_t>(index) * 2);
    // The absent and cancelled marks, -1 and -2, are caught by the sign before the offset is
    // widened to size_t.
    if (offset < 0 || table.texts + static_cast<size_t>(offset) >= table.textsEnd) return nullptr;
    const char* text = data_.data() + table.texts + static_cast<size_t>(offset);
    // Within the table, or it is no string.
    if (std::memchr(text, 0, table.textsEnd - table.texts - static_cast<size_t>(offset)) == nullptr) return nullptr;
    return text;
}

// A value of 0 is a real answer; -1 stands for every way of having none, including an index of -1
// from extendedIndex.
int Entry::numberAt(const Table& table, int index) const {
    if (index < 0 || index >= table.count) return -1;
    const size_t at = table.at + static_cast<size_t>(index) * static_cast<size_t>(numberBytes_);
    const int32_t value = numberBytes_ == 4 ? longAt(data_, at) : shortAt(data_, at);
    // Cancelled numbers are stored as -2 and are reported like absent ones.
    return value < 0 ? -1 : value;
}

// Only a byte of exactly 1 is a set flag. A cancelled flag is stored as another non-zero byte, so
// a plain test for non-zero would take it as set.
bool Entry::flagAt(const Table& table, int index) const {
    return index >= 0 && index < table.count && data_[table.at + static_cast<size_t>(index)] == 1;
}

// The names stand in one list, flags first, then numbers, then strings, while each kind has its
// own value table. The result is the position within the kind: with 2 flags and 1 number, the name
// at position 3 is string 0. When nothing matches, -1 makes the readers above answer as for an
// absent capability.
int Entry::extendedIndex(int kind, const char* capability) const {
    const int first = kind == flagKind     ? 0
                      : kind == numberKind ? extendedFlags_.count
                                           : extendedFlags_.count + extendedNumbers_.count;
    const int count = kind == flagKind     ? extendedFlags_.count
                      : kind == numberKind ? extendedNumbers_.count
                                           : extendedStrings_.count;
    // The list's own size is a limit too, so no name is read beyond those that were stored.
    for (int i = 0; i < count && first + i < static_cast<int>(extendedNames_.size()); ++i) {
        if (std::strcmp(extendedNames_[static_cast<size_t>(first + i)], capability) == 0) return i;
    }
    return -1;
}

// A standard string is looked for in the standard table only: if the entry lacks it the answer is
// null, without a second look among the extended ones.
const char* Entry::string(const char* capability) const {
    if (const Standard* s = standardOf(capability, stringKind)) return stringAt(strings_, s->index);
    return stringAt(extendedStrings_, extendedIndex(stringKind, capability));
}

// Gives -1 when the entry has no such number, whether the name is unknown, absent or cancelled.
int Entry::number(const char* capability) const {
    if (const Standard* s = standardOf(capability, numberKind)) return numberAt(numbers_, s->index);
    return numberAt(extendedNumbers_, extendedIndex(numberKind, capability));
}

// False means absent, cancelled or unknown alike; the caller cannot tell them apart.
bool Entry::flag(const char* capability) const {
    if (const Standard* s = standardOf(capability, flagKind)) return flagAt(flags_, s->index);
    return flagAt(extendedFlags_, extendedIndex(flagKind, capability));
}

} // namespace terminfo
