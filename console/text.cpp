/*
 * Manages who owns a text's bytes. A text either refers to bytes it must not free, such as a
 * literal's, or owns one block of the string space, and the owned flag tells the two apart.
 * Operations that build a new text check the length, take room, fill it and only then hand it to
 * the result, which gives it back when it is destroyed or assigned over.
 */
#include "console/text.h"

#include "console/string_space.h"

namespace {

size_t literalLength(const char* literal) {
    size_t count = 0;
    while (literal[count] != '\0') ++count;
    return count;
}

void copyBytes(uint8_t* to, const uint8_t* from, size_t count) {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
}

uint8_t* takeRoom(size_t count, FailureSite site) {
    uint8_t* room = string_space::allocate(count);
    if (room == nullptr) raiseFailure(Failure::outOfStringSpace, site);
    return room;
}

} // namespace

Text::Text(const char* literal)
    : bytes_(reinterpret_cast<const uint8_t*>(literal)), length_(static_cast<uint16_t>(literalLength(literal))) {}

Text::Text(const uint8_t* bytes, size_t count, FailureSite site) {
    if (count > maxLength) raiseFailure(Failure::illegalFunctionCall, site);
    // An empty text keeps the null pointer and owns nothing, so it takes no block.
    if (count == 0) return;
    uint8_t* room = takeRoom(count, site);
    copyBytes(room, bytes, count);
    bytes_ = room;
    length_ = static_cast<uint16_t>(count);
    owned_ = true;
}

Text::Text(const Text& other) : bytes_(other.bytes_), length_(other.length_) {
    // A text that owns nothing is copied by pointer alone, which cannot fail for lack of room.
    if (!other.owned_) return;
    uint8_t* room = takeRoom(length_, FailureSite::here());
    copyBytes(room, other.bytes_, length_);
    bytes_ = room;
    owned_ = true;
}

Text::Text(Text&& other) noexcept : bytes_(other.bytes_), length_(other.length_), owned_(other.owned_) {
    // The source is emptied so that its destructor does not release the block now owned here.
    other.bytes_ = nullptr;
    other.length_ = 0;
    other.owned_ = false;
}

Text& Text::operator=(const Text& other) {
    if (this == &other) return *this;
    // The copy is made before the old bytes are released, so for a moment the string space must
    // hold both.
    Text copy(other);
    return *this = static_cast<Text&&>(copy);
}

Text& Text::operator=(Text&& other) noexcept {
    // Without this check a self-move would release the very bytes it is about to keep.
    if (this == &other) return *this;
    release();
    bytes_ = other.bytes_;
    length_ = other.length_;
    owned_ = other.owned_;
    other.bytes_ = nullptr;
    other.length_ = 0;
    other.owned_ = false;
    return *this;
}

Text::~Text() { release(); }

void Text::release() {
    if (owned_) string_space::release(const_cast<uint8_t*>(bytes_));
    bytes_ = nullptr;
    length_ = 0;
    owned_ = false;
}

bool operator==(const Text& a, const Text& b) {
    if (a.length_ != b.length_) return false;
    for (uint16_t i = 0; i < a.length_; ++i) {
        if (a.bytes_[i] != b.bytes_[i]) return false;
    }
    return true;
}

bool operator==(const Text& a, const char* literal) {
    uint16_t i = 0;
    for (; i < a.length_; ++i) {
        // The literal's end is tested first, so a zero byte inside the text cannot carry the loop
        // past it.
        if (literal[i] == '\0' || a.bytes_[i] != static_cast<uint8_t>(literal[i])) return false;
    }
    // Catches a literal that is longer: "AB" against "ABC" leaves the loop at index 2, where 'C'
    // still stands.
    return literal[i] == '\0';
}

Text Text::mapped(const Text& source, uint8_t (*map)(uint8_t), FailureSite site) {
    if (source.empty()) return Text();
    uint8_t* room = takeRoom(source.length(), site);
    for (uint16_t i = 0; i < source.length(); ++i) room[i] = map(source[i]);
    // The filled room is adopted as it is, which saves a second block and another copy.
    return Text(Adopt{}, room, source.length());
}

Text joinText(const Text& a, const Text& b, FailureSite site) {
    const size_t total = static_cast<size_t>(a.length()) + b.length();
    if (total > Text::maxLength) raiseFailure(Failure::illegalFunctionCall, site);
    if (total == 0) return Text();
    uint8_t* room = takeRoom(total, site);
    copyBytes(room, a.bytes(), a.length());
    copyBytes(room + a.length(), b.bytes(), b.length());
    return Text(Text::Adopt{}, room, static_cast<uint16_t>(total));
}

Text joinText(const Text& a, const Text& b, const Text& c, FailureSite site) {
    // The joined first pair is a temporary that stays allocated until the end: three texts of 10
    // bytes need blocks for 20 and 30 at once.
    return joinText(joinText(a, b, site), c, site);
}

size_t stringSpaceFree() { return string_space::freeBytes(); }
