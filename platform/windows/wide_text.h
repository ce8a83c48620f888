// Code page 437 bytes and the UTF-16 text of the Windows API.
#pragma once
#include <cstdint>
#include <string>

#include "console/text.h"

// The character a byte shows as on the PC screen: codes 1..31 and 127
// as their glyphs, code 0 as a blank.
wchar_t glyphOf(uint8_t code);
// The byte of a glyph the console holds (the inverse of glyphOf; plain
// ASCII for itself); '?' for a character code page 437 lacks.
uint8_t codeOfGlyph(wchar_t glyph);

// Bytes as text to hand to the system: controls stay controls, the bytes
// above 127 become their characters.
std::wstring wideFromBytes(const uint8_t* bytes, size_t count);
std::wstring wideFromText(const Text& text);
// Text from the system: ASCII as it is, other characters as their code
// page 437 byte, '?' where there is none.
std::string bytesFromWide(const wchar_t* wide, size_t count);
