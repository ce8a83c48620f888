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

// The locale's character set (LC_ALL, else LC_CTYPE, else LANG), as
// nl_langinfo(CODESET) names it. A UTF-8 locale says so in its name and
// the C locale is ASCII: only another locale is loaded to find its set.
std::string localeCharacterSet();

// UTF-8 or ASCII, in any of the ways the system spells them: sets whose
// text needs no converter to or from UTF-8.
bool needsNoConverter(const char* codeset);

// The characters in the set named. A set iconv does not know is taken as
// ASCII; UTF-8 and ASCII need no converter.
TerminalCharacters terminalCharacters(const char* codeset);
