// Making a typed file name full: drive, start, 8.3 components, and the
// names that are refused.
#include "console/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds typed names to normaliseFileName and checks the verdict and, for accepted names, the parts
// of the resulting path. Two tables carry the single rules, one for accepted and one for refused
// names, and each row runs as a test of its own. Separate tests below them cover the length limit,
// which applies to the path after "." and ".." have been resolved, and the current drive.
std::string text(const Text& t) { return std::string(reinterpret_cast<const char*>(t.bytes()), t.length()); }

// Passes the length explicitly, so a NUL inside the name reaches the code under test and does not
// end the string early.
Text bytes(const std::string& s) { return Text(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

struct Accepted {
    const char* name;
    char drive;
    // True when a slash of either kind follows the optional drive; the slash itself does not
    // appear in components.
    bool fromRoot;
    // Counts the ".." steps that no earlier component of a relative name could absorb: "a\..\..\x"
    // uses one on "a" and leaves 1.
    uint16_t levelsUp;
    // What remains after resolving, in capitals and joined by single backslashes, without drive or
    // leading backslash. It is empty for names such as "C:" or "..".
    const char* components;
};

class AcceptedName : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedName, IsMadeFull) {
    const Accepted& c = GetParam();
    FilePath path;
    // Stops the case on a refusal, since the fields of path are only worth comparing after an ok
    // verdict.
    ASSERT_EQ(normaliseFileName(c.name, 'C', path), NameVerdict::ok) << c.name;
    EXPECT_EQ(path.drive, c.drive) << c.name;
    EXPECT_EQ(path.fromRoot, c.fromRoot) << c.name;
    EXPECT_EQ(path.levelsUp, c.levelsUp) << c.name;
    EXPECT_EQ(text(path.components), c.components) << c.name;
}

// Without a dot, the characters after the eighth move into the extension, which keeps three:
// "abcdefghijklmno" becomes "ABCDEFGH.IJK" and "lmno" is dropped. A trailing dot with nothing
// after it vanishes.
INSTANTIATE_TEST_SUITE_P(
    FileName, AcceptedName,
    testing::Values(
        Accepted{"params.txt", 'C', false, 0, "PARAMS.TXT"}, Accepted{"parameters", 'C', false, 0, "PARAMETE.RS"},
        Accepted{"long.text", 'C', false, 0, "LONG.TEX"}, Accepted{"params.text", 'C', false, 0, "PARAMS.TEX"},
        Accepted{"abcdefgh.x", 'C', false, 0, "ABCDEFGH.X"},
        Accepted{"abcdefghijklmno", 'C', false, 0, "ABCDEFGH.IJK"}, Accepted{"name.", 'C', false, 0, "NAME"},
        Accepted{"games\\doom/Game.Rsp", 'C', false, 0, "GAMES\\DOOM\\GAME.RSP"},
        Accepted{"\\games\\x", 'C', true, 0, "GAMES\\X"}, Accepted{"/x", 'C', true, 0, "X"},
        Accepted{"d:x", 'D', false, 0, "X"}, Accepted{"a:\\x", 'A', true, 0, "X"},
        Accepted{".\\a\\.\\b\\..\\c", 'C', false, 0, "A\\C"}, Accepted{"..\\..\\x", 'C', false, 2, "X"},
        Accepted{"a\\..\\..\\x", 'C', false, 1, "X"}, Accepted{"\\a\\..\\x", 'C', true, 0, "X"},
        Accepted{"C:", 'C', false, 0, ""}, Accepted{"C:\\", 'C', true, 0, ""}, Accepted{"..", 'C', false, 1, ""},
        // Blanks, "!" and bytes above 127 are ordinary name characters;
        // only a to z change case.
        Accepted{"my file!", 'C', false, 0, "MY FILE!"}, Accepted{"\x82t\xe9.txt", 'C', false, 0, "\x82T\xe9.TXT"}));

struct Refused {
    // A std::string, unlike the plain pointer in Accepted, because one row holds a NUL byte and
    // needs its length kept.
    std::string name;
    NameVerdict verdict;
};

class RefusedName : public testing::TestWithParam<Refused> {};

TEST_P(RefusedName, IsRefused) {
    FilePath path;
    EXPECT_EQ(normaliseFileName(bytes(GetParam().name), 'C', path), GetParam().verdict) << GetParam().name;
}

// Builds a name from the root with no trailing backslash, which would itself be refused. 25 times
// "ABCD" gives 1 + 25 * 4 + 24 = 125 characters.
std::string nested(int components, const char* each) {
    std::string name = "\\";
    for (int i = 0; i < components; ++i) name += std::string(each) + (i + 1 < components ? "\\" : "");
    return name;
}

// The literal with \x1f is split in two because a hex escape takes in every hex digit that
// follows, and "b" is one. Climbing above the root is refused, whereas a relative name may climb.
INSTANTIATE_TEST_SUITE_P(FileName, RefusedName,
                         testing::Values(Refused{"", NameVerdict::empty}, Refused{"*.TXT", NameVerdict::bad},
                                         Refused{"a?", NameVerdict::bad}, Refused{"a<b", NameVerdict::bad},
                                         Refused{"a+b", NameVerdict::bad}, Refused{"a,b", NameVerdict::bad},
                                         Refused{"a;b", NameVerdict::bad}, Refused{"a=b", NameVerdict::bad},
                                         Refused{"a>b", NameVerdict::bad}, Refused{"a[b", NameVerdict::bad},
                                         Refused{"a]b", NameVerdict::bad}, Refused{"a|b", NameVerdict::bad},
                                         Refused{"a\"b", NameVerdict::bad},
                                         Refused{std::string("a\x1f"
                                                             "b"),
                                                 NameVerdict::bad},
                                         Refused{std::string("a\0b", 3), NameVerdict::bad},
                                         Refused{"ab:c", NameVerdict::bad}, Refused{"1:x", NameVerdict::bad},
                                         Refused{"C:x:y", NameVerdict::bad}, Refused{"a.b.c", NameVerdict::bad},
                                         Refused{".profile", NameVerdict::bad}, Refused{"...", NameVerdict::bad},
                                         Refused{"games\\.x\\y", NameVerdict::bad},
                                         // The ninth character already begins the extension.
                                         Refused{"parameters.txt", NameVerdict::bad},
                                         Refused{"\\..\\x", NameVerdict::bad},
                                         Refused{"\\a\\..\\..", NameVerdict::bad},
                                         Refused{"a\\\\b", NameVerdict::bad}, Refused{"games\\", NameVerdict::bad},
                                         // A rejected component counts even where a later ".." would drop it.
                                         Refused{"a*\\..\\x", NameVerdict::bad},
                                         // 3 + 125 characters fit (see below); one more does not.
                                         Refused{nested(25, "ABCD") + "XY", NameVerdict::bad}));

TEST(FileName, TheLimitCountsTheFullPathAfterResolving) {
    FilePath path;
    const std::string fits = nested(25, "ABCD"); // "C:\" and 25 x 5 - 1 characters
    ASSERT_EQ(normaliseFileName(bytes(fits), 'C', path), NameVerdict::ok);
    // 25 * 4 letters and 24 separators make 124. With "C:\" that is 127, so one more character
    // reaches the limit of 128 and two pass it.
    EXPECT_EQ(path.components.length(), 124);
    ASSERT_EQ(normaliseFileName(bytes(fits + "X"), 'C', path), NameVerdict::ok); // 128 in all
    EXPECT_EQ(path.components.length(), 125);
    EXPECT_EQ(normaliseFileName(bytes(fits + "XY"), 'C', path), NameVerdict::bad);
    // Long on the way, short once ".." has removed what it climbs out of.
    std::string climbing = nested(60, "ABCDEFGH");
    // 59 steps up remove all but the first of the 60 components. The typed name is far over 128
    // characters, yet only the 3 + 8 that remain count.
    for (int i = 0; i < 59; ++i) climbing += "\\..";
    ASSERT_EQ(normaliseFileName(bytes(climbing), 'C', path), NameVerdict::ok);
    EXPECT_EQ(text(path.components), "ABCDEFGH");
}

// Each unresolved level costs three characters, as if "..\" were still written out, although
// components holds just "X". 41 levels come to 127 in all and 42 to 130, past the limit of 128.
TEST(FileName, LevelsUpCountTowardsTheLimit) {
    FilePath path;
    std::string up;
    for (int i = 0; i < 41; ++i) up += "..\\";
    ASSERT_EQ(normaliseFileName(bytes(up + "X"), 'C', path), NameVerdict::ok); // 3 + 123 + 1
    EXPECT_EQ(path.levelsUp, 41);
    EXPECT_EQ(text(path.components), "X");
    up += "..\\";
    EXPECT_EQ(normaliseFileName(bytes(up + "X"), 'C', path), NameVerdict::bad); // 3 + 126 + 1
}

// The tables pass 'C' throughout, so only another letter here can show that the drive comes from
// the argument.
TEST(FileName, TakesTheCurrentDriveWhenNoneIsGiven) {
    FilePath path;
    ASSERT_EQ(normaliseFileName("x", 'D', path), NameVerdict::ok);
    EXPECT_EQ(path.drive, 'D');
}

} // namespace
