// The edit line of one readLine: the typed text (up to 255 characters),
// the cursor index and the typing mode, with what every key does to them,
// and the conversion of the finished line into its value. Pure state: the
// line input shows it on the screen and does the beeping.
#pragma once
#include <stdint.h>

#include "console/key_press.h"

enum class EditMode : uint8_t { overwrite, insert };

// What a key came to, for the line input to follow up on.
enum class KeyOutcome : uint8_t {
    edited,    // the line may have changed: show it again
    beep,      // refused, the line is as it was
    enter,     // the line is finished
    breakLine, // Ctrl-C or Ctrl-Break: the run ends
    ignored,   // nothing happened
};

class LineEditor {
public:
    static constexpr uint16_t maxLength = 255;

    KeyOutcome handle(KeyPress key);

    const uint8_t* bytes() const { return text_; }
    uint16_t length() const { return length_; }
    uint16_t cursor() const { return cursor_; }
    EditMode mode() const { return mode_; }

private:
    KeyOutcome handleCharacter(uint8_t code);
    KeyOutcome handleExtended(uint8_t scanCode);
    KeyOutcome handleMove(uint8_t scanCode);
    KeyOutcome typeRepeated(uint8_t character, uint16_t count);
    KeyOutcome typeBlankOrStepRight();
    KeyOutcome backspace();
    void removeAt(uint16_t index);
    uint16_t previousWordStart() const;
    uint16_t nextWordStart() const;
    bool isWordCharacter(uint16_t index) const;

    uint8_t text_[maxLength]{};
    uint16_t length_ = 0;
    uint16_t cursor_ = 0;
    EditMode mode_ = EditMode::overwrite;
};

enum class LineConversion : uint8_t { value, redo };

// The value a finished line stands for, as the part of the line it is
// made of; with redo the line is not one value and must be typed again.
struct ConvertedLine {
    LineConversion outcome = LineConversion::redo;
    uint16_t first = 0;
    uint16_t length = 0;
};

// Leading blanks, tabs and line feeds are skipped; a value in double quotes
// runs to the closing quote (or the end), any other value to the first
// comma with its trailing blanks cut. Anything left over means redo.
ConvertedLine convertLine(const uint8_t* bytes, uint16_t length);
