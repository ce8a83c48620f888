#include "platform/posix/terminal/character_set_posix.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>

#include "platform/common/cp437.h"

namespace {

// What each code shows where the set lacks its glyph: ASCII alone.
constexpr char asciiStandIn[] =
    " oo****o#o#*****><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-+++++++=++++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
static_assert(sizeof asciiStandIn == 257, "one stand-in for each code");

constexpr char asciiSet[] = "ANSI_X3.4-1968"; // the C locale's, as glibc names it

bool isUtf8(const char* codeset) { return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0; }

bool isAscii(const char* codeset) {
    return strcasecmp(codeset, asciiSet) == 0 || strcasecmp(codeset, "ASCII") == 0 ||
           strcasecmp(codeset, "US-ASCII") == 0;
}

// The locale's name as setlocale(LC_CTYPE, "") would take it.
std::string localeName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "C";
}

// language_territory.codeset@modifier: the codeset part names UTF-8 in
// any of its spellings (UTF-8, utf8, UTF8).
bool namesUtf8(const std::string& locale) {
    const size_t dot = locale.find('.');
    if (dot == std::string::npos) return false;
    std::string codeset;
    for (size_t i = dot + 1; i < locale.size() && locale[i] != '@'; ++i) {
        if (locale[i] != '-' && locale[i] != '_') codeset += static_cast<char>(locale[i] | 0x20);
    }
    return codeset == "utf8";
}

// One iconv conversion, its state reset first; false unless all of the
// input converted and fitted.
bool convert(iconv_t converter, const std::string& in, std::string& out) {
    // One converter serves all the codes of a table, so state left by a failed conversion must not
    // leak into the next.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* from = const_cast<char*>(in.data());
    size_t fromLeft = in.size();
    char* to = buffer;
    size_t toLeft = sizeof buffer;
    if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1)) return false;
    // Null input makes iconv write whatever returns a stateful set to its initial state, so each
    // glyph can be sent by itself in any order.
    if (iconv(converter, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) return false;
    out.assign(buffer, sizeof buffer - toLeft);
    return fromLeft == 0 && !out.empty();
}

// Without a converter (ASCII, or a set iconv does not know) every glyph
// beyond ASCII gets its stand-in.
void fillGlyphs(TerminalCharacters& characters, const char* codeset) {
    const iconv_t toSet = isAscii(codeset) ? reinterpret_cast<iconv_t>(-1) : iconv_open(codeset, "UTF-8");
    for (int code = 0; code < 256; ++code) {
        std::string& glyph = characters.glyph[code];
        std::string utf8;
        appendUtf8(utf8, cp437ToUnicode[code]);
        if (cp437ToUnicode[code] < 0x80) glyph = utf8;
        else if (toSet == reinterpret_cast<iconv_t>(-1) || !convert(toSet, utf8, glyph)) glyph = asciiStandIn[code];
    }
    if (toSet != reinterpret_cast<iconv_t>(-1)) iconv_close(toSet);
}

uint32_t littleEndian32(const std::string& bytes) {
    uint32_t value = 0;
    // Starts at the highest byte: E9 00 00 00 gives 0xE9. The cast keeps a negative char from
    // spreading its sign bits.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return value;
}

// Each byte above 127 that is a character of the set by itself. In a set
// of several bytes a character (EUC, Big5) no single byte is one.
void fillTyped(TypedCharacters& typed, const char* codeset) {
    typed.utf8 = false;
    if (isAscii(codeset)) return;
    const iconv_t fromSet = iconv_open("UTF-32LE", codeset);
    if (fromSet == reinterpret_cast<iconv_t>(-1)) return;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        std::string unicode;
        const bool one = convert(fromSet, std::string(1, static_cast<char>(byte)), unicode) && unicode.size() == 4;
        typed.byteCode[byte - 0x80] = one ? cp437FromUnicode(littleEndian32(unicode)) : 0;
    }
    iconv_close(fromSet);
}

} // namespace

bool needsNoConverter(const char* codeset) { return isUtf8(codeset) || isAscii(codeset); }

std::string localeCharacterSet() {
    const std::string locale = localeName();
    if (locale == "C" || locale == "POSIX") return asciiSet;
    if (namesUtf8(locale)) return "UTF-8";
    // The character set only: numbers and messages stay as the C locale has them.
    std::setlocale(LC_CTYPE, "");
    return nl_langinfo(CODESET);
}

TerminalCharacters terminalCharacters(const char* codeset) {
    TerminalCharacters characters;
    if (isUtf8(codeset)) {
        for (int code = 0; code < 256; ++code) appendUtf8(characters.glyph[code], cp437ToUnicode[code]);
        return characters;
    }
    fillGlyphs(characters, codeset);
    fillTyped(characters.typed, codeset);
    return characters;
}
