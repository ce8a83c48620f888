// The terminfo database read directly: a terminal type's compiled entry
// (term(5): the legacy format and ncurses' 32-bit numbers, with the
// extended capabilities that follow the standard ones). Reading it
// ourselves keeps the program free of a terminal library, so that it can
// be linked statically and start without the dynamic loader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace terminfo {

class Entry {
public:
    // The entry of the terminal type (nullptr: $TERM), looked for where
    // ncurses looks: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then
    // /etc/terminfo, /lib/terminfo and /usr/share/terminfo. False when
    // there is none, or none that reads as an entry.
    bool load(const char* terminalType);
    // The entry in one compiled file; false where it is not one.
    bool loadFile(const char* path);
    // The entry in bytes of a compiled file; false where they are not one.
    bool loadBytes(const char* bytes, size_t size);

    // A string capability by its short name, or nullptr when the entry
    // lacks it or cancels it.
    const char* string(const char* capability) const;
    // A numeric capability, or -1 when the entry lacks it.
    int number(const char* capability) const;
    // A boolean capability; false when the entry lacks it.
    bool flag(const char* capability) const;

private:
    // Where one kind of capability lies in the file: a standard one by its
    // place, an extended one by its name.
    struct Table {
        size_t at = 0; // the values (flags, numbers, string offsets)
        int count = 0;
        size_t texts = 0; // strings: the table their offsets count from
        size_t textsEnd = 0;
    };
    bool parse();
    bool parseExtended(size_t at);
    int extendedIndex(int kind, const char* capability) const;
    const char* stringAt(const Table& table, int index) const;
    int numberAt(const Table& table, int index) const;
    bool flagAt(const Table& table, int index) const;

    std::vector<char> data_;
    int numberBytes_ = 2;
    Table flags_{}, numbers_{}, strings_{};
    Table extendedFlags_{}, extendedNumbers_{}, extendedStrings_{};
    // The extended capabilities' names, flags first, then numbers, then strings.
    std::vector<const char*> extendedNames_{};
};

} // namespace terminfo
