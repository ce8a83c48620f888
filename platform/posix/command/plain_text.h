// The part of a command's output that the command screen can take without
// the terminal emulator: whole lines of printable ASCII, each ending in
// CR LF, while the emulator is between sequences, in the modes it starts
// in, with its cursor at the start of the bottom row. Each such line ends
// with the cursor where it began and the screen one or more rows up, so a
// flood of text is a run of row scrolls; the emulator's parsing of every
// byte, which was most of a flood's cost, is left out.
#pragma once
#include <stddef.h>
#include <stdint.h>

// How many of the bytes, from the first, are whole plain lines: printable
// ASCII (0x20..0x7E) ending in CR LF. A line cut off at the end, a lone
// CR or LF, a tab or any other byte ends the run.
size_t plainLinesLength(const char* bytes, size_t count);

// Follows the bytes the emulator is given, just far enough to know that
// it is between sequences and still in its starting modes: no margins,
// wrapping on, no insert or new-line mode, the ASCII character set, no
// double-width rows. Text, colours (SGR), cursor moves, erases, title
// strings and a shown or hidden cursor keep it so. Anything else, or any
// sequence it does not know, counts as having changed the modes for the
// rest of the run, and all output then goes through the emulator.
class PlainTextWatch {
public:
    void follow(const char* bytes, size_t count);
    // Plain lines may go past the emulator from here.
    bool atPlainText() const { return !modesChanged_ && stage_ == Stage::text && utf8Pending_ == 0; }
    bool modesChanged() const { return modesChanged_; }

private:
    enum class Stage : uint8_t { text, escape, control, string, stringEscape };

    void take(uint8_t byte);
    void takeText(uint8_t byte);
    void takeEscape(uint8_t byte);
    void takeControl(uint8_t byte);
    void takeString(uint8_t byte);
    void endControl(uint8_t final);

    Stage stage_ = Stage::text;
    bool modesChanged_ = false;
    uint8_t utf8Pending_ = 0; // continuation bytes still to come
    // The control sequence (CSI) being read: its private marker, whether
    // it has intermediate bytes, and its parameter while that is one number.
    uint8_t marker_ = 0;
    bool intermediate_ = false;
    bool oneParameter_ = true;
    uint16_t parameter_ = 0;
};

// How many bytes at the end of these are a UTF-8 character still to be
// finished: a lead byte with fewer continuation bytes after it than it
// needs. libvterm (0.1.4) shows a character cut between two writes as two
// replacement characters, the second at the next text it is given, so
// the command screen holds such a tail back until the rest comes.
size_t unfinishedUtf8Tail(const char* bytes, size_t count);
