/*
 * Translates in two ways that differ below 0x80. For the screen, glyphOf and codeOfGlyph treat
 * codes 1 to 31 and 127 as pictures; for text exchanged with the system, the other functions pass
 * those codes through as controls. Above 127 both ways use the same code page 437 tables.
 */
#include "platform/windows/wide_text.h"

#include "platform/common/cp437.h"

namespace {

constexpr uint8_t unknownCharacter = '?';

// The byte for a character other than ASCII, 0 when there is none.
uint8_t codeAbove127(wchar_t character) { return cp437FromUnicode(static_cast<uint32_t>(character)); }

} // namespace

wchar_t glyphOf(uint8_t code) { return static_cast<wchar_t>(cp437ToUnicode[code]); }

uint8_t codeOfGlyph(wchar_t glyph) {
    if (glyph >= 0x20 && glyph < 0x7F) return static_cast<uint8_t>(glyph);
    // Starts at 1 because code 0 shows as a blank, and a blank has already returned as 0x20.
    for (int code = 1; code < 0x20; ++code) {
        if (cp437ToUnicode[code] == glyph) return static_cast<uint8_t>(code);
    }
    if (glyph == cp437ToUnicode[0x7F]) return 0x7F;
    const uint8_t code = codeAbove127(glyph);
    return code != 0 ? code : unknownCharacter;
}

std::wstring wideFromBytes(const uint8_t* bytes, size_t count) {
    std::wstring wide;
    wide.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        wide += byte < 0x80 ? static_cast<wchar_t>(byte) : glyphOf(byte);
    }
    return wide;
}

std::wstring wideFromText(const Text& text) { return wideFromBytes(text.bytes(), text.length()); }

std::string bytesFromWide(const wchar_t* wide, size_t count) {
    std::string bytes;
    bytes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Each UTF-16 unit gives one byte, so a surrogate pair comes out as two '?'.
        const wchar_t character = wide[i];
        if (character < 0x80) {
            bytes += static_cast<char>(character);
            continue;
        }
        const uint8_t code = codeAbove127(character);
        bytes += static_cast<char>(code != 0 ? code : unknownCharacter);
    }
    return bytes;
}
