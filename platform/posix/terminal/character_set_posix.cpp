#include "platform/posix/terminal/character_set_posix.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cstdint>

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

bool isUtf8(const char* codeset) { return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0; }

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

void fillGlyphs(TerminalCharacters& characters, const char* codeset) {
    const iconv_t toSet = iconv_open(codeset, "UTF-8");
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
    const iconv_t fromSet = iconv_open("UTF-32LE", codeset);
    if (fromSet == reinterpret_cast<iconv_t>(-1)) return;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        std::string unicode;
        // UTF-32LE fixes the byte order, so no byte order mark is added and four bytes mean
        // exactly one character. A lone lead byte fails in convert as incomplete input and gets 0.
        const bool one = convert(fromSet, std::string(1, static_cast<char>(byte)), unicode) && unicode.size() == 4;
        typed.byteCode[byte - 0x80] = one ? cp437FromUnicode(littleEndian32(unicode)) : 0;
    }
    iconv_close(fromSet);
}

} // namespace

TerminalCharacters terminalCharacters(const char* codeset) {
    if (codeset == nullptr) codeset = nl_langinfo(CODESET);
    TerminalCharacters characters;
    if (isUtf8(codeset)) {
        for (int code = 0; code < 256; ++code) appendUtf8(characters.glyph[code], cp437ToUnicode[code]);
        return characters;
    }
    fillGlyphs(characters, codeset);
    fillTyped(characters.typed, codeset);
    return characters;
}
