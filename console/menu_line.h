// A row of a menu built from its entries: each entry its key and ")" in a
// column of their own, then its label. The menus draw their screens from
// their tables of entries with it, so that an entry's key, label and
// action stand in one row of a table.
#pragma once
#include <stdint.h>

#include "console/screen.h"
#include "console/text.h"

class MenuLine {
public:
    // The key and ")" blank-padded to keyColumns characters, then the label.
    void addEntry(const char* key, const char* label, uint8_t keyColumns);
    // Blanks up to the given length, as the left column of two.
    void padTo(uint8_t length);
    // The row as a text to print; bytes beyond one row are left out.
    Text text() const;

private:
    void add(const char* characters);

    uint8_t bytes_[Screen::columns]{};
    uint8_t length_ = 0;
};
