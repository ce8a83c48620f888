// Escape sequences from terminfo, with xterm's as the fallback for every
// capability an entry lacks that drawing cannot do without.
#include "platform/posix/terminal/terminal_codes_posix.h"

#include <sys/ioctl.h>

#include <cstring>

#include "platform/common/cp437.h"
#include "platform/posix/terminal/terminfo_parameters.h"
#include "platform/posix/terminal/terminfo_posix.h"

namespace {

constexpr char esc[] = "\x1b";

// The cursor shapes of DECSCUSR: 0 the terminal's default, 1 a blinking
// block (the nearest a terminal has to the PC's lower half block),
// 3 a blinking underline like the PC's own cursor.
constexpr int defaultShapeNumber = 0;
constexpr int blockShapeNumber = 1;
constexpr int underlineShapeNumber = 3;

void appendNumber(std::string& out, int value) {
    if (value < 0) {
        out += '-';
        value = -value;
    }
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) out += digits[--count];
}

bool startsAt(const std::string& text, size_t at, const char* part) {
    return text.compare(at, std::strlen(part), part) == 0;
}

// Nothing but text, %i, %p1%d, %p2%d and %%: the forms formatted here.
bool isPlainPattern(const std::string& pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (startsAt(pattern, i, "%i") || startsAt(pattern, i, "%%")) {
            i += 1;
        } else if (startsAt(pattern, i, "%p1%d") || startsAt(pattern, i, "%p2%d")) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// terminfo's padding ($<5> and the like) is a delay for tputs to make,
// never bytes for the terminal; the codes here are written as they are.
std::string withoutPadding(const char* value) {
    std::string out = value;
    for (size_t at = out.find("$<"); at != std::string::npos; at = out.find("$<", at)) {
        const size_t end = out.find('>', at);
        if (end == std::string::npos) break;
        if (out.find_first_not_of("0123456789.*/", at + 2) != end) {
            at += 2;
            continue;
        }
        out.erase(at, end - at + 1);
    }
    return out;
}

std::string utf8(uint32_t codePoint) {
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

void fillGlyphs(TerminalCodes& codes) {
    for (int code = 0; code < 256; ++code) codes.glyph[code] = utf8(cp437ToUnicode[code]);
}

std::string xtermShape(int number) { return std::string(esc) + "[" + std::to_string(number) + " q"; }

// Where the cursor is hidden by DEC's visibility mode alone, setting the
// mode again shows it and touches nothing else; a terminal's cnorm often
// does more (xterm's stops the blinking, the Linux console's resets the
// size), and a cursor hidden by other means needs all of it.
std::string revealOf(const std::string& hide, const std::string& show) {
    const std::string hideMode = std::string(esc) + "[?25l";
    const std::string showMode = std::string(esc) + "[?25h";
    if (hide != hideMode || show.find(showMode) == std::string::npos) return {};
    return showMode;
}

// One SGR sequence: reset, bright foregrounds as 90..97, blink as 5.
std::string xtermAttribute(uint8_t attribute) {
    const uint8_t foreground = attribute & 0x0F;
    const int foregroundCode = (foreground >= 8 ? 90 : 30) + ansiColor(foreground & 0x07);
    const int backgroundCode = 40 + ansiColor((attribute >> 4) & 0x07);
    std::string out = std::string(esc) + "[0;";
    appendNumber(out, foregroundCode);
    out += ';';
    appendNumber(out, backgroundCode);
    if ((attribute & 0x80) != 0) out += ";5";
    return out + "m";
}

bool brightThroughBold(const TerminalCodes& codes) { return !codes.setForeground.empty() && codes.colors < 16; }

// The colour number the terminal is given for the attribute's foreground.
int foregroundNumber(const TerminalCodes& codes, uint8_t attribute) {
    const bool bright = (attribute & 0x08) != 0;
    return ansiColor(attribute & 0x07) + (bright && !brightThroughBold(codes) ? 8 : 0);
}

int backgroundNumber(uint8_t attribute) { return ansiColor((attribute >> 4) & 0x07); }

bool boldOf(const TerminalCodes& codes, uint8_t attribute) {
    return (attribute & 0x08) != 0 && brightThroughBold(codes);
}

bool blinkOf(uint8_t attribute) { return (attribute & 0x80) != 0; }

// One colour on its own: terminfo's setaf/setab, or xterm's SGR numbers.
std::string colorCode(const ParameterCode& terminfoCode, int xtermBase, int number) {
    if (!terminfoCode.empty()) return terminfoCode(number);
    std::string out = std::string(esc) + "[";
    appendNumber(out, number >= 8 ? xtermBase + 60 + number - 8 : xtermBase + number);
    return out + "m";
}

std::string capabilityOr(const terminfo::Entry& entry, const char* capability, const std::string& fallback) {
    const char* value = entry.string(capability);
    return value == nullptr ? fallback : withoutPadding(value);
}

// For the shortcuts: what the entry has, or nothing.
std::string capabilityOrNone(const terminfo::Entry& entry, const char* capability) {
    return capabilityOr(entry, capability, std::string{});
}

ParameterCode parameterOrNone(const terminfo::Entry& entry, const char* capability) {
    const char* value = entry.string(capability);
    return value == nullptr ? ParameterCode{} : ParameterCode{withoutPadding(value).c_str()};
}

// Colour numbers that are RGB values: ncurses' RGB capability (a flag,
// a number or a string), or as many colours as 24 bits give.
bool directColor(const terminfo::Entry& entry) {
    constexpr int rgbColors = 1 << 24;
    return entry.flag("RGB") || entry.number("RGB") > 0 || entry.string("RGB") != nullptr ||
           entry.number("colors") >= rgbColors;
}

// Colours through setaf/setab. A terminal with fewer than 16 colours shows
// the bright foregrounds through bold, as the PC's own 8-colour cards did;
// a direct-colour one keeps xterm's SGR, whose colours are the palette's.
void fillTerminfoColors(TerminalCodes& codes, const terminfo::Entry& entry) {
    const int colors = entry.number("colors");
    if (colors < 8 || entry.string("setaf") == nullptr || entry.string("setab") == nullptr) return;
    if (directColor(entry)) return;
    codes.colors = colors;
    codes.setForeground = parameterOrNone(entry, "setaf");
    codes.setBackground = parameterOrNone(entry, "setab");
    codes.bold = capabilityOr(entry, "bold", codes.bold);
    codes.blink = capabilityOr(entry, "blink", codes.blink);
}

void fillTerminfoMotions(TerminalCodes& codes, const terminfo::Entry& entry) {
    codes.placesCursor = entry.string("cup") != nullptr;
    if (codes.placesCursor) codes.cursorTo.code = parameterOrNone(entry, "cup");
    codes.home = capabilityOrNone(entry, "home");
    codes.carriageReturn = capabilityOrNone(entry, "cr");
    codes.lineDown = capabilityOrNone(entry, "cud1");
    codes.cursorRight = capabilityOrNone(entry, "cuf1");
    codes.cursorRightBy = parameterOrNone(entry, "cuf");
    codes.cursorToColumn = parameterOrNone(entry, "hpa");
    codes.eraseToLineEnd = capabilityOrNone(entry, "el");
    codes.eraseToScreenEnd = capabilityOrNone(entry, "ed");
    codes.eraseCharacters = parameterOrNone(entry, "ech");
    codes.scrollRegion = parameterOrNone(entry, "csr");
    codes.insertLine = capabilityOrNone(entry, "il1");
    codes.deleteLine = capabilityOrNone(entry, "dl1");
    codes.scrollForward = capabilityOrNone(entry, "ind");
    codes.backColorErase = entry.flag("bce");
}

// terminfo's Ss and Se where the entry has them. An entry without Ss
// gets no shapes at all: a shape set there could not be given back (urxvt
// takes DECSCUSR, but its 0 is a blinking block, not the user's cursor).
void fillShapes(TerminalCodes& codes, const terminfo::Entry& entry) {
    const ParameterCode shape = parameterOrNone(entry, "Ss");
    codes.underlineShape = shape(underlineShapeNumber);
    codes.halfShape = shape(blockShapeNumber);
    codes.defaultShape = shape.empty() ? std::string{} : capabilityOr(entry, "Se", shape(defaultShapeNumber));
}

} // namespace

ParameterCode::ParameterCode(const char* pattern) : pattern_(pattern), plain_(isPlainPattern(pattern_)) {}

void ParameterCode::append(std::string& out, int first, int second) const {
    if (plain_) {
        appendPlain(out, first, second);
        return;
    }
    if (!pattern_.empty()) appendFormatted(out, first, second);
}

void ParameterCode::appendFormatted(std::string& out, int first, int second) const {
    if (second != 0 || first < 0 || first >= keptNumbers) {
        out += terminfo::fill(pattern_.c_str(), first, second);
        return;
    }
    if (!isKept_[first]) {
        kept_[first] = terminfo::fill(pattern_.c_str(), first, 0);
        isKept_[first] = true;
    }
    out += kept_[first];
}

std::string ParameterCode::operator()(int first, int second) const {
    std::string out;
    append(out, first, second);
    return out;
}

void ParameterCode::appendPlain(std::string& out, int first, int second) const {
    for (size_t i = 0; i < pattern_.size(); ++i) {
        if (pattern_[i] != '%') {
            out += pattern_[i];
        } else if (pattern_[i + 1] == 'i') {
            ++first;
            ++second;
            i += 1;
        } else if (pattern_[i + 1] == '%') {
            out += '%';
            i += 1;
        } else {
            appendNumber(out, pattern_[i + 2] == '1' ? first : second);
            i += 4;
        }
    }
}

std::string TerminalCodes::attribute(uint8_t pcAttribute) const {
    if (setForeground.empty() || setBackground.empty()) return xtermAttribute(pcAttribute);
    const uint8_t foreground = pcAttribute & 0x0F;
    const bool bright = foreground >= 8;
    const int ansiForeground = ansiColor(foreground & 0x07);
    std::string out = plainColors;
    if (bright && colors < 16) out += bold;
    setForeground.append(out, bright && colors >= 16 ? ansiForeground + 8 : ansiForeground);
    setBackground.append(out, ansiColor((pcAttribute >> 4) & 0x07));
    if ((pcAttribute & 0x80) != 0) out += blink;
    return out;
}

std::string TerminalCodes::attributeChange(int from, uint8_t to) const {
    std::string whole = attribute(to);
    if (from < 0) return whole;
    const uint8_t was = static_cast<uint8_t>(from);
    if ((boldOf(*this, was) && !boldOf(*this, to)) || (blinkOf(was) && !blinkOf(to))) return whole;
    std::string out;
    if (boldOf(*this, to) && !boldOf(*this, was)) out += bold;
    if (foregroundNumber(*this, was) != foregroundNumber(*this, to)) {
        out += colorCode(setForeground, 30, foregroundNumber(*this, to));
    }
    if (backgroundNumber(was) != backgroundNumber(to)) out += colorCode(setBackground, 40, backgroundNumber(to));
    if (blinkOf(to) && !blinkOf(was)) out += blink;
    return out.size() < whole.size() ? out : whole;
}

bool TerminalCodes::colorsOnly(uint8_t pcAttribute) const {
    if ((pcAttribute & 0x80) != 0) return false;
    return (pcAttribute & 0x08) == 0 || !brightThroughBold(*this);
}

uint8_t ansiColor(uint8_t pcColor) {
    constexpr uint8_t ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pcColor & 0x07];
}

TerminalCodes xtermCodes() {
    TerminalCodes codes;
    codes.cursorTo.code = ParameterCode{"\x1b[%i%p1%d;%p2%dH"};
    fillGlyphs(codes);
    codes.hideCursor = std::string(esc) + "[?25l";
    codes.showCursor = std::string(esc) + "[?25h";
    codes.revealCursor = codes.showCursor;
    codes.underlineShape = xtermShape(underlineShapeNumber);
    codes.halfShape = xtermShape(blockShapeNumber);
    codes.defaultShape = xtermShape(defaultShapeNumber);
    codes.keypadOn = std::string(esc) + "[?1h" + esc + "=";
    codes.keypadOff = std::string(esc) + "[?1l" + esc + ">";
    codes.clearAll = std::string(esc) + "[H" + esc + "[2J";
    codes.plainColors = std::string(esc) + "[0m";
    codes.bell = "\a";
    codes.bold = std::string(esc) + "[1m";
    codes.blink = std::string(esc) + "[5m";
    codes.home = std::string(esc) + "[H";
    codes.carriageReturn = "\r";
    codes.lineDown = "\n";
    codes.cursorRight = std::string(esc) + "[C";
    codes.cursorRightBy = ParameterCode{"\x1b[%p1%dC"};
    codes.cursorToColumn = ParameterCode{"\x1b[%i%p1%dG"};
    codes.eraseToLineEnd = std::string(esc) + "[K";
    codes.eraseToScreenEnd = std::string(esc) + "[J";
    codes.eraseCharacters = ParameterCode{"\x1b[%p1%dX"};
    codes.scrollRegion = ParameterCode{"\x1b[%i%p1%d;%p2%dr"};
    codes.insertLine = std::string(esc) + "[L";
    codes.deleteLine = std::string(esc) + "[M";
    codes.scrollForward = "\n";
    codes.backColorErase = true;
    return codes;
}

TerminalCodes terminalCodes(const char* terminalType) {
    TerminalCodes codes = xtermCodes();
    terminfo::Entry entry;
    if (!entry.load(terminalType)) return codes;
    codes.plainColors = capabilityOr(entry, "sgr0", codes.plainColors);
    codes.hideCursor = capabilityOr(entry, "civis", codes.hideCursor);
    codes.showCursor = capabilityOr(entry, "cnorm", codes.showCursor);
    codes.revealCursor = revealOf(codes.hideCursor, codes.showCursor);
    codes.clearAll = capabilityOr(entry, "clear", codes.clearAll);
    codes.bell = capabilityOr(entry, "bel", codes.bell);
    fillTerminfoMotions(codes, entry);
    fillTerminfoColors(codes, entry);
    fillShapes(codes, entry);
    codes.keypadOn = capabilityOrNone(entry, "smkx");
    codes.keypadOff = capabilityOrNone(entry, "rmkx");
    return codes;
}

TerminalSize terminalSize(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return TerminalSize{};
    return TerminalSize{size.ws_row, size.ws_col};
}
