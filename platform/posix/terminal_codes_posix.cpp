// Escape sequences from terminfo, with xterm's as the fallback for every
// capability an entry lacks.
#include "platform/posix/terminal_codes.h"

#include <cstdlib>
#include <cstring>

#include "platform/posix/cp437.h"
#include "platform/posix/terminfo.h"

namespace {

constexpr char esc[] = "\x1b";

// The cursor shapes of DECSCUSR: 0 the terminal's default, 1 a blinking
// block (the nearest a terminal has to the PC's lower half block),
// 3 a blinking underline like the PC's own cursor.
constexpr int defaultShapeNumber = 0;
constexpr int blockShapeNumber = 1;
constexpr int underlineShapeNumber = 3;

std::string utf8(uint32_t codePoint) {
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

void fillGlyphs(TerminalCodes& codes) {
    for (int code = 0; code < 256; ++code) codes.glyph[code] = utf8(cp437ToUnicode[code]);
}

std::string xtermCursorTo(int row, int column) {
    return std::string(esc) + "[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string xtermShape(int number) { return std::string(esc) + "[" + std::to_string(number) + " q"; }

// One SGR sequence: reset, bright foregrounds as 90..97, blink as 5.
std::string xtermAttribute(uint8_t attribute) {
    const uint8_t foreground = attribute & 0x0F;
    const int foregroundCode = (foreground >= 8 ? 90 : 30) + ansiColor(foreground & 0x07);
    const int backgroundCode = 40 + ansiColor((attribute >> 4) & 0x07);
    std::string out = std::string(esc) + "[0;" + std::to_string(foregroundCode) + ";" +
                      std::to_string(backgroundCode);
    if ((attribute & 0x80) != 0) out += ";5";
    return out + "m";
}

std::string capabilityOr(const char* capability, const std::string& fallback) {
    const char* value = terminfo::string(capability);
    return value == nullptr ? fallback : std::string(value);
}

// Colours through setaf/setab. A terminal with fewer than 16 colours shows
// the bright foregrounds through bold, as the PC's own 8-colour cards did.
std::string terminfoAttribute(uint8_t attribute, int colors, const std::string& plain) {
    const uint8_t foreground = attribute & 0x0F;
    const bool bright = foreground >= 8;
    const int ansiForeground = ansiColor(foreground & 0x07);
    std::string out = plain;
    if (bright && colors < 16) out += capabilityOr("bold", std::string(esc) + "[1m");
    out += terminfo::format("setaf", bright && colors >= 16 ? ansiForeground + 8 : ansiForeground);
    out += terminfo::format("setab", ansiColor((attribute >> 4) & 0x07));
    if ((attribute & 0x80) != 0) out += capabilityOr("blink", std::string(esc) + "[5m");
    return out;
}

void fillTerminfoAttributes(TerminalCodes& codes) {
    const int colors = terminfo::number("colors");
    if (colors < 8 || terminfo::string("setaf") == nullptr || terminfo::string("setab") == nullptr) return;
    for (int attribute = 0; attribute < 256; ++attribute) {
        codes.attribute[attribute] = terminfoAttribute(static_cast<uint8_t>(attribute), colors, codes.plainColors);
    }
}

void fillTerminfoCursor(TerminalCodes& codes) {
    if (terminfo::string("cup") == nullptr) return;
    for (int row = 0; row < Screen::rows; ++row) {
        for (int column = 0; column < Screen::columns; ++column) {
            codes.cursorTo[row][column] = terminfo::format("cup", row, column);
        }
    }
}

// terminfo's Ss where the entry has it; xterm's DECSCUSR for the rest,
// except on the Linux console, which has cursor shapes of its own.
void fillShapes(TerminalCodes& codes, const char* terminalType) {
    if (terminfo::string("Ss") != nullptr) {
        codes.underlineShape = terminfo::format("Ss", underlineShapeNumber);
        codes.halfShape = terminfo::format("Ss", blockShapeNumber);
        codes.defaultShape = terminfo::format("Ss", defaultShapeNumber);
    } else if (terminalType != nullptr && std::strncmp(terminalType, "linux", 5) == 0) {
        codes.underlineShape.clear();
        codes.halfShape.clear();
        codes.defaultShape.clear();
    }
}

} // namespace

uint8_t ansiColor(uint8_t pcColor) {
    constexpr uint8_t ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pcColor & 0x07];
}

TerminalCodes xtermCodes() {
    TerminalCodes codes;
    for (int row = 0; row < Screen::rows; ++row) {
        for (int column = 0; column < Screen::columns; ++column) {
            codes.cursorTo[row][column] = xtermCursorTo(row + 1, column + 1);
        }
    }
    for (int attribute = 0; attribute < 256; ++attribute) {
        codes.attribute[attribute] = xtermAttribute(static_cast<uint8_t>(attribute));
    }
    fillGlyphs(codes);
    codes.hideCursor = std::string(esc) + "[?25l";
    codes.showCursor = std::string(esc) + "[?25h";
    codes.underlineShape = xtermShape(underlineShapeNumber);
    codes.halfShape = xtermShape(blockShapeNumber);
    codes.defaultShape = xtermShape(defaultShapeNumber);
    codes.clearAll = std::string(esc) + "[H" + esc + "[2J";
    codes.plainColors = std::string(esc) + "[0m";
    codes.bell = "\a";
    return codes;
}

TerminalCodes terminalCodes(const char* terminalType, int fd) {
    TerminalCodes codes = xtermCodes();
    if (!terminfo::load(terminalType, fd)) return codes;
    const char* type = terminalType != nullptr ? terminalType : std::getenv("TERM");
    codes.plainColors = capabilityOr("sgr0", codes.plainColors);
    codes.hideCursor = capabilityOr("civis", codes.hideCursor);
    codes.showCursor = capabilityOr("cnorm", codes.showCursor);
    codes.clearAll = capabilityOr("clear", codes.clearAll);
    codes.bell = capabilityOr("bel", codes.bell);
    fillTerminfoCursor(codes);
    fillTerminfoAttributes(codes);
    fillShapes(codes, type);
    return codes;
}
