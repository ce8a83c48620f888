// DIR lines its names up by the columns the terminal shows them in, in
// the locale's character set, not by their bytes.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tools/command/dir_listing.h"

namespace {

using namespace interpreter;

// The process's character set for as long as it lives.
class LocaleCharacters {
public:
    explicit LocaleCharacters(const char* locale) : before_(std::setlocale(LC_CTYPE, nullptr)) {
        set_ = std::setlocale(LC_CTYPE, locale) != nullptr;
    }
    ~LocaleCharacters() { std::setlocale(LC_CTYPE, before_.c_str()); }
    LocaleCharacters(const LocaleCharacters&) = delete;
    LocaleCharacters& operator=(const LocaleCharacters&) = delete;
    bool set() const { return set_; }

private:
    std::string before_;
    bool set_ = false;
};

std::string nameColumnsOf(const char* name) {
    const std::string line = entryLine({name, false, 7, std::tm{}});
    return line.substr(0, line.rfind(" WAD") + 4);
}

TEST(DirColumns, NamesArePaddedByTheColumnsTheyAreShownIn) {
    struct Case {
        const char* name;
        std::string columns;
    };
    const Case utf8Cases[] = {
        {"cafe.wad", "CAFE     WAD"},
        {"caf\xc3\xa9.wad", "CAF\xc3\xa9     WAD"},
        {"cafe\xcc\x81.wad", "CAFE\xcc\x81     WAD"},                         // e and a combining accent
        {"\xe6\xbc\xa2\xe5\xad\x97.wad", "\xe6\xbc\xa2\xe5\xad\x97     WAD"}, // two wide characters
        {"caf\xe9.wad", "CAF\xe9     WAD"},                                   // a byte that is no UTF-8: one stand-in
    };
    const LocaleCharacters utf8("C.UTF-8");
    ASSERT_TRUE(utf8.set());
    for (const Case& c : utf8Cases) EXPECT_EQ(nameColumnsOf(c.name), c.columns) << c.name;
}

// The test command makes the locale (setup/latin1-locale.sh); a package
// build has only the C library's own.
TEST(DirColumns, Latin1NamesArePaddedByTheirCharacters) {
    const LocaleCharacters latin1("en_US.ISO-8859-1");
    if (!latin1.set()) GTEST_SKIP() << "the locale en_US.ISO-8859-1 is missing: setup/latin1-locale.sh makes it";
    EXPECT_EQ(nameColumnsOf("caf\xe9.wad"), "CAF\xe9     WAD");
    EXPECT_EQ(nameColumnsOf("caf\xc3\xa9.wad"), "CAF\xc3\xa9    WAD"); // two Latin-1 characters
}

} // namespace
