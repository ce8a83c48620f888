/*
 * Appends pieces to a fixed one-row buffer, dropping what runs past its last column.
 */
#include "console/menu_line.h"

void MenuLine::addEntry(const char* key, const char* label, uint8_t keyColumns) {
    const uint8_t start = length_;
    add(key);
    add(")");
    // Counted from this entry's own start, so a second entry further right pads its key alike.
    padTo(static_cast<uint8_t>(start + keyColumns));
    add(label);
}

void MenuLine::padTo(uint8_t length) {
    while (length_ < length && length_ < Screen::columns) bytes_[length_++] = ' ';
}

Text MenuLine::text() const { return Text(bytes_, length_); }

void MenuLine::add(const char* characters) {
    for (; *characters != 0 && length_ < Screen::columns; ++characters) {
        bytes_[length_++] = static_cast<uint8_t>(*characters);
    }
}
