// Code page 437, the PC's character set, and Unicode.
#pragma once
#include <cstdint>
#include <string>

// The Unicode character that each of the 256 codes shows on the PC screen.
// The control codes 1..31 and 127 show their PC glyphs (1 is a smiling
// face, 127 a house); code 0 shows as a blank.
extern const uint16_t cp437ToUnicode[256];

// The code 128..255 that shows the Unicode character, or 0 when code
// page 437 has no such character above the ASCII range.
uint8_t cp437FromUnicode(uint32_t codePoint);

// Appends the character as UTF-8 (code points below 0x10000, which covers
// every glyph of the table above).
void appendUtf8(std::string& out, uint32_t codePoint);

// The bytes as the host spells text: codes 128..255 as the UTF-8 of their
// characters, the others unchanged.
std::string utf8FromCp437(const std::string& bytes);
// The other way: UTF-8 back to code page 437. False when the bytes are not
// UTF-8 or a character has no code above 127.
bool cp437FromUtf8(const std::string& utf8, std::string& bytes);
