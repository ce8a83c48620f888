// Texts as values in the string space: copies, exact equality, the length
// limit of a join, running out of room, and giving room back.
#include <optional>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

// Checks text values by their contents, by the failure an operation raises and by how much string
// space is left. The fixture installs a handler that turns a raised failure into a C++ exception,
// which failureOf catches and returns, so a test can go on after it. Each test notes the free
// space at its start, and those that fill the space compare with it after releasing their texts,
// which exposes room that was not given back.
class TextTest : public ::testing::Test {
protected:
    // The handler is a member, so it is built before this body runs and destroyed only after the
    // destructor's body has taken it out again. The installed pointer never outlives it.
    TextTest() { installFailureHandler(&handler); }
    ~TextTest() override { installFailureHandler(nullptr); }

    // Yields no value when the body finishes without a failure. Exceptions of other types pass
    // through and fail the test.
    template <typename Body>
    std::optional<Failure> failureOf(Body body) {
        try {
            body();
        } catch (const Raised& raised) {
            return raised.failure;
        }
        return std::nullopt;
    }

    ThrowingHandler handler;
    const size_t freeAtStart = stringSpaceFree();
};

TEST_F(TextTest, CopiesAreIndependentValues) {
    std::optional<Text> original(text("-devparm"));
    Text copy = *original;
    // Different addresses show that the copy has bytes of its own, which is why it can outlive the
    // original destroyed below.
    EXPECT_NE(copy.bytes(), original->bytes());
    Text assigned;
    assigned = *original;
    original.reset();
    EXPECT_EQ(str(copy), "-devparm");
    EXPECT_EQ(str(assigned), "-devparm");

    Text moved = static_cast<Text&&>(copy);
    EXPECT_EQ(str(moved), "-devparm");
    EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from text is empty
    assigned = assigned;       // NOLINT(misc-redundant-expression): assigning to itself keeps the value
    EXPECT_EQ(str(assigned), "-devparm");
}

TEST_F(TextTest, LiteralsAndTheirCopiesTakeNoRoom) {
    const Text literal = "DOOM2 ";
    const Text copy = literal;
    Text assigned;
    assigned = literal;
    EXPECT_EQ(stringSpaceFree(), freeAtStart);
    EXPECT_EQ(copy, "DOOM2 ");
    EXPECT_EQ(assigned.length(), 6u);
}

TEST_F(TextTest, EqualityIsExactByteForByte) {
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    // The pair with a zero byte in the middle differs only behind it, so a comparison that stopped
    // at the zero would wrongly call them equal. Blanks count too, with no padding or trimming.
    const Case cases[] = {
        {"1", "1", true},
        {"", "", true},
        {"y", "Y", false},
        {"15", "15 ", false},
        {" 15", "15", false},
        {"ab", "abc", false},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
        {"\x82", "\x82", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.a + "\" vs \"" + c.b + "\"");
        EXPECT_EQ(text(c.a) == text(c.b), c.equal);
        EXPECT_EQ(text(c.b) == text(c.a), c.equal);
    }
    EXPECT_TRUE(text("N") == "N");
    EXPECT_FALSE(text("N") == "n");
    EXPECT_FALSE(text("No") == "N");
    EXPECT_FALSE(text("N") == "No");
    EXPECT_FALSE(text(std::string("N\0", 2)) == "N");
}

TEST_F(TextTest, JoinPutsTheTextsOneBehindTheOther) {
    const Text params = "-devparm";
    EXPECT_EQ(str(joinText("DOOM2 ", params)), "DOOM2 -devparm");
    EXPECT_EQ(str(joinText(params, " -WARP ", "15")), "-devparm -WARP 15");
    EXPECT_EQ(str(joinText("", params)), "-devparm");
    EXPECT_TRUE(joinText("", "").empty());
    EXPECT_EQ(str(params), "-devparm");
}

TEST_F(TextTest, JoinUpToTheLimitAndNotPastIt) {
    const Text most = text(std::string(32000, 'a'));
    // 32000 and 767 make exactly 32767, the greatest length allowed.
    const Text rest = text(std::string(767, 'b'));
    EXPECT_EQ(joinText(most, rest).length(), 32767u);

    const Text full = joinText(most, rest);
    const size_t freeBefore = stringSpaceFree();
    Text target = "unchanged";
    // One byte more, 32768, is refused before the assignment takes place, so the target keeps its
    // value and no room is lost. The three-part join below comes to 33534 and fails the same way.
    EXPECT_EQ(failureOf([&] { target = joinText(full, "x"); }), Failure::illegalFunctionCall);
    EXPECT_EQ(failureOf([&] { target = joinText(rest, "", full); }), Failure::illegalFunctionCall);
    EXPECT_EQ(str(target), "unchanged");
    EXPECT_EQ(full.length(), 32767u);
    EXPECT_EQ(stringSpaceFree(), freeBefore);
    EXPECT_EQ(failureOf([&] { text(std::string(32768, 'c')); }), Failure::illegalFunctionCall);
}

TEST_F(TextTest, RunningOutOfRoomIsOutOfStringSpace) {
    std::vector<Text> held;
    const std::string chunk(4000, 'x');
    const std::optional<Failure> failure = failureOf([&] {
        // The bound keeps the loop finite. Filling it would take 40 million bytes, and the space
        // is expected to run out well before that.
        for (int i = 0; i < 10000; ++i) held.push_back(text(chunk));
    });
    EXPECT_EQ(failure, Failure::outOfStringSpace);
    ASSERT_FALSE(held.empty());
    EXPECT_LT(held.size(), 10000u);

    // What is held stays intact, and a text that no longer fits fails
    // without taking what little is left.
    EXPECT_EQ(str(held.back()), chunk);
    const size_t freeWhenFull = stringSpaceFree();
    // The join needs 8000 bytes in a space that has just refused 4000.
    EXPECT_EQ(failureOf([&] { joinText(held[0], held[1]); }), Failure::outOfStringSpace);
    EXPECT_EQ(stringSpaceFree(), freeWhenFull);

    held.clear();
    EXPECT_EQ(stringSpaceFree(), freeAtStart);
}

TEST_F(TextTest, ManyJoinsGiveAllTheirRoomBack) {
    Text line = "DOOM2";
    for (int i = 0; i < 20000; ++i) {
        // The result replaces one of its own sources, so the old text may be released only after
        // its bytes were copied.
        line = joinText(line, " -fast", "");
        // The length grows by 6 a round from 5 and first passes the mark at 1001, after 166 joins.
        // Cutting off 500 leaves 501, so the blocks keep changing size.
        if (line.length() > 1000) line = toUpper(text(str(line).substr(500)));
    }
    EXPECT_GT(line.length(), 0u);
    line = "";
    EXPECT_EQ(stringSpaceFree(), freeAtStart);
}

TEST_F(TextTest, RoomGivenBackInAnyOrderJoinsUpAgain) {
    // Small texts over most of the space, given back out of order, must
    // leave room for the largest texts there are.
    std::vector<std::optional<Text>> small;
    for (int i = 0; i < 900; ++i) small.emplace_back(text(std::string(100, 'a' + i % 26)));
    // Giving back every second text first leaves holes with used neighbours on both sides. The
    // backward pass then frees the rest, each of which must merge with the holes beside it;
    // resetting an already empty slot does nothing.
    for (size_t i = 1; i < small.size(); i += 2) small[i].reset();
    for (size_t i = small.size(); i-- > 0;) small[i].reset();
    EXPECT_EQ(stringSpaceFree(), freeAtStart);

    std::vector<Text> large;
    // The free count above would be right even if the room lay in pieces of 100 bytes. Texts of
    // the greatest length need unbroken stretches, so they show that the pieces were joined.
    for (int i = 0; i < 3; ++i) large.push_back(text(std::string(Text::maxLength, 'L')));
    EXPECT_EQ(str(large[2]), std::string(Text::maxLength, 'L'));
}

} // namespace
