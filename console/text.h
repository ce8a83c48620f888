// Text: a byte string in code page 437, one byte a character, 0 to 32,767
// characters. Texts are values: copying one stores a copy of its bytes in
// the string space, a fixed arena of our own; a text made from a string
// literal refers to the literal and needs no room at all.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "console/failure.h"

class Text {
public:
    static constexpr uint16_t maxLength = 32767;

    Text() = default;
    // A literal lives as long as the program, so it is referred to, not copied.
    Text(const char* literal); // NOLINT(google-explicit-constructor): texts read like strings
    // Copies count bytes into the string space.
    Text(const uint8_t* bytes, size_t count, FailureSite site = FailureSite::here());
    Text(const Text& other);
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text();

    uint16_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    const uint8_t* bytes() const { return bytes_; }
    uint8_t operator[](uint16_t index) const { return bytes_[index]; }

    // A copy of source with every byte passed through map.
    static Text mapped(const Text& source, uint8_t (*map)(uint8_t), FailureSite site = FailureSite::here());

    friend bool operator==(const Text& a, const Text& b);
    friend bool operator==(const Text& a, const char* literal);

private:
    friend Text joinText(const Text& a, const Text& b, FailureSite site);
    struct Adopt {};
    // Takes over room already taken from the string space.
    Text(Adopt, uint8_t* room, uint16_t count) : bytes_(room), length_(count), owned_(true) {}
    void release();

    const uint8_t* bytes_ = nullptr;
    uint16_t length_ = 0;
    bool owned_ = false;
};

// a followed by b. A result over 32,767 characters is "Illegal function call".
Text joinText(const Text& a, const Text& b, FailureSite site = FailureSite::here());
Text joinText(const Text& a, const Text& b, const Text& c, FailureSite site = FailureSite::here());

// Bytes of the string space not in use, for tests and diagnostics.
size_t stringSpaceFree();
