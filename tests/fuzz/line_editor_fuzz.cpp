// Random key sequences into the edit line of readLine, and the conversion
// of whatever line they leave. Every two input bytes are one key press
// (character code, scan code), so extended keys and plain characters mix
// freely. After every key the text must stay within 255 characters, the
// cursor within the text, and a refused key must leave the line as it was;
// a converted value must lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/line_editor.h"

namespace {

struct Snapshot {
    uint8_t bytes[LineEditor::maxLength];
    uint16_t length;
    uint16_t cursor;
    EditMode mode;

    explicit Snapshot(const LineEditor& line) : length(line.length()), cursor(line.cursor()), mode(line.mode()) {
        std::memcpy(bytes, line.bytes(), length);
    }

    bool same(const LineEditor& line) const {
        return length == line.length() && cursor == line.cursor() && mode == line.mode() &&
               std::memcmp(bytes, line.bytes(), length) == 0;
    }
};

void check(bool condition) {
    if (!condition) std::abort();
}

bool contains(const uint8_t* bytes, uint16_t length, uint8_t wanted) {
    return std::memchr(bytes, wanted, length) != nullptr;
}

// Quoted values hold no quote; plain ones hold no comma, do not start
// with a separator and do not end in a blank.
void checkConversion(const LineEditor& line) {
    const ConvertedLine value = convertLine(line.bytes(), line.length());
    check(value.first <= line.length());
    check(value.length <= line.length() - value.first);
    if (value.outcome != LineConversion::value || value.length == 0) return;
    const uint8_t* bytes = line.bytes() + value.first;
    const bool quoted = value.first > 0 && line.bytes()[value.first - 1] == '"';
    if (quoted) {
        check(!contains(bytes, value.length, '"'));
        return;
    }
    check(!contains(bytes, value.length, ','));
    check(bytes[0] != ' ' && bytes[0] != '\t' && bytes[0] != '\n');
    check(bytes[value.length - 1] != ' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LineEditor line;
    for (size_t at = 0; at + 1 < size; at += 2) {
        const Snapshot before(line);
        const KeyOutcome outcome = line.handle(KeyPress{data[at], data[at + 1]});
        check(line.length() <= LineEditor::maxLength);
        check(line.cursor() <= line.length());
        if (outcome == KeyOutcome::beep || outcome == KeyOutcome::ignored) check(before.same(line));
        if (outcome == KeyOutcome::enter || outcome == KeyOutcome::breakLine) {
            check(before.same(line));
            checkConversion(line);
        }
    }
    checkConversion(line);
    return 0;
}
