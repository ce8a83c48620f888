// Texts and joins near the 32,767-character limit. Each step makes two or
// three operands (copied into the string space, or literals that need no
// room) of lengths picked around the limit, and joins them with the two-
// or the three-operand join. A join must succeed exactly when the sum of
// the lengths fits, holding a's bytes then b's; otherwise it must raise
// "Illegal function call" (5) and nothing else. Small ballast texts, some
// given back early, vary the layout of the string space. After every
// input, failed joins included, the string space is back at its free size.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "console/text.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct Raised {
    Failure failure;
};

// Failures leave by exception, so the texts on the way out are destroyed
// and give their room back as they would at the end of a scope.
class ThrowingHandler final : public FailureHandler {
public:
    [[noreturn]] void fail(Failure failure, FailureSite) override { throw Raised{failure}; }
};

constexpr size_t limit = Text::maxLength;

// Lengths that matter: tiny, just under or over the limit, and halves of it.
size_t pickLength(FuzzedDataProvider& input) {
    const size_t near = input.ConsumeIntegralInRange<size_t>(0, 40);
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: return near;
    case 1: return limit - near;
    case 2: return limit / 2 + near - 20;
    case 3: return limit + 1 - near;
    default: return input.ConsumeIntegralInRange<size_t>(0, limit);
    }
}

// The bytes texts are made of: byte i of a text filled with seed is seed + i.
const uint8_t* pattern() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> all(2 * 65536);
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
        return all;
    }();
    return bytes.data();
}

// A literal of any length up to the limit: the tail of one long literal.
const char* literalOf(size_t length) {
    static const std::vector<char> room = [] {
        std::vector<char> all(limit + 1, 'L');
        all[limit] = '\0';
        return all;
    }();
    return room.data() + (limit - length);
}

bool holds(const Text& text, size_t at, const uint8_t* expected, size_t count) {
    // An empty text has no bytes at all (a null pointer), which memcmp may not be given.
    return count == 0 || std::memcmp(text.bytes() + at, expected, count) == 0;
}

struct Operand {
    size_t length;
    uint8_t seed;
    bool literal;
};

Operand pickOperand(FuzzedDataProvider& input) {
    const size_t length = pickLength(input);
    const bool literal = length <= limit && input.ConsumeBool();
    return Operand{length, literal ? uint8_t{'L'} : input.ConsumeIntegral<uint8_t>(), literal};
}

const uint8_t* expectedBytes(const Operand& o) {
    static const std::vector<uint8_t> literalBytes(limit, 'L');
    return o.literal ? literalBytes.data() : pattern() + o.seed;
}

// Making a text of more than 32,767 characters raises 5 as well.
std::optional<Text> makeText(const Operand& o) {
    if (o.literal) return Text(literalOf(o.length));
    try {
        Text made(pattern() + o.seed, o.length);
        check(o.length <= limit && made.length() == o.length);
        return made;
    } catch (const Raised& raised) {
        check(raised.failure == Failure::illegalFunctionCall && o.length > limit);
        return std::nullopt;
    }
}

void checkJoined(const Text& joined, const Operand* parts, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        check(holds(joined, at, expectedBytes(parts[i]), parts[i].length));
        at += parts[i].length;
    }
    check(joined.length() == at);
}

// The three-operand join fails as soon as a and b alone are too long.
void joinStep(FuzzedDataProvider& input) {
    const bool three = input.ConsumeBool();
    const Operand parts[3] = {pickOperand(input), pickOperand(input),
                              three ? pickOperand(input) : Operand{0, 0, false}};
    const std::optional<Text> a = makeText(parts[0]);
    const std::optional<Text> b = makeText(parts[1]);
    const std::optional<Text> c = makeText(parts[2]);
    if (!a || !b || !c) return;
    const size_t sum = parts[0].length + parts[1].length + parts[2].length;
    try {
        const Text joined = three ? joinText(*a, *b, *c) : joinText(*a, *b);
        check(sum <= limit);
        checkJoined(joined, parts, three ? 3 : 2);
    } catch (const Raised& raised) {
        check(raised.failure == Failure::illegalFunctionCall && sum > limit);
    }
}

void run(FuzzedDataProvider& input) {
    std::vector<Text> ballast;
    const size_t ballastCount = input.ConsumeIntegralInRange<size_t>(0, 16);
    for (size_t i = 0; i < ballastCount; ++i) {
        ballast.emplace_back(pattern(), input.ConsumeIntegralInRange<size_t>(1, 500));
    }
    while (input.remaining_bytes() > 0) {
        if (!ballast.empty() && input.ConsumeBool()) {
            ballast.erase(ballast.begin() + input.ConsumeIntegralInRange<size_t>(0, ballast.size() - 1));
        }
        joinStep(input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ThrowingHandler handler;
    installFailureHandler(&handler);
    const size_t freeBefore = stringSpaceFree();
    FuzzedDataProvider input(data, size);
    try {
        run(input);
    } catch (const Raised&) {
        std::abort(); // "Out of string space" or any other failure: never expected here
    }
    check(stringSpaceFree() == freeBefore);
    return 0;
}
