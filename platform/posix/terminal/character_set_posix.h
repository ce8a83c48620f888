// The character set the terminal speaks, taken from the locale as
// terminal programs take it (LC_CTYPE, nl_langinfo(CODESET)): UTF-8, or
// any other set iconv knows, the C locale's ASCII among them. The glyphs
// of code page 437 go out in that set, and typed characters are read in it.
#pragma once
#include <string>

#include "platform/posix/terminal/key_decoder.h"

struct TerminalCharacters {
    // Each PC code as the set spells its glyph; where the set has no such
    // character, a plain ASCII stand-in (a letter without its accent, '+'
    // for a corner of a frame).
    std::string glyph[256];
    TypedCharacters typed{};
};

// The characters in the set named (nullptr: the locale's, as set by
// setlocale). A set iconv does not know is taken as ASCII.
TerminalCharacters terminalCharacters(const char* codeset = nullptr);
