// The small POSIX services: the tick arithmetic of the clock, the exact
// environment lookup, and reading the terminal's answer to the key
// reporting query; the interpreter's arguments as the host gets them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/common/pc_ticks.h"
#include "platform/posix/command/child_process_posix.h"
#include "platform/posix/terminal/key_reporting_probe.h"
#include "platform/posix/system/system_posix.h"

namespace {

TEST(PosixLaunch, TheCommandReachesTheInterpreterInUtf8) {
    const std::string tail = "/C DOOM2 -FILE CAF\x82.WAD \xE1\xB0\x01~";
    Launch launch(Text("/bin/COMMAND.COM"), Text(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
    char* const* argv = launch.argv();
    EXPECT_STREQ(argv[0], "/bin/COMMAND.COM");
    EXPECT_STREQ(argv[1], "/C");
    EXPECT_STREQ(argv[2], "DOOM2 -FILE CAF\xC3\xA9.WAD \xC3\x9F\xE2\x96\x91\x01~"); // é, ß, ░
    EXPECT_EQ(argv[3], nullptr);
}

TEST(PcTicks, TicksAre182PerTenSecondsAndAWaitNeverEndsEarly) {
    EXPECT_EQ(pc_ticks::tickAt(54), 0u);
    EXPECT_EQ(pc_ticks::tickAt(55), 1u);
    EXPECT_EQ(pc_ticks::tickAt(10000), 182u);
    for (uint64_t tick = 1; tick < 20000; ++tick) {
        const int64_t start_ms = pc_ticks::tickStart_ms(tick);
        ASSERT_EQ(pc_ticks::tickAt(start_ms), tick);
        ASSERT_EQ(pc_ticks::tickAt(start_ms - 1), tick - 1);
    }
}

TEST(PosixClock, MsUntilTickLiesAhead) {
    const PosixClock clock;
    const uint32_t now = clock.ticks();
    EXPECT_EQ(clock.msUntilTick(now), 0);
    EXPECT_EQ(clock.msUntilTick(now - 5), 0);
    const int32_t second_ms = clock.msUntilTick(now + 18);
    EXPECT_GT(second_ms, 0);
    EXPECT_LE(second_ms, 990);
}

TEST(PosixEnvironment, FindsOnlyTheExactName) {
    setenv("PORTALIX_PROBE", "C:\\DOS\\COMMAND.COM=x", 1);
    setenv("PORTALIX_PROBE_LONGER", "other", 1);
    const PosixEnvironment environment;
    Text value;
    ASSERT_TRUE(environment.find("PORTALIX_PROBE", value));
    EXPECT_EQ(value, "C:\\DOS\\COMMAND.COM=x");
    EXPECT_FALSE(environment.find("portalix_probe", value));
    EXPECT_FALSE(environment.find("PORTALIX_PROB", value));
    unsetenv("PORTALIX_PROBE");
    unsetenv("PORTALIX_PROBE_LONGER");
}

// Each case: pieces of input with the time they came, then what the
// filter left as typed keys and what it learnt.
TEST(KeyReportingProbe, TakesTheAnswersOutOfTheInputHoweverTheyAreSplit) {
    struct Piece {
        int64_t at_ms;
        std::string bytes;
    };
    struct Case {
        std::vector<Piece> pieces;
        std::string keys;
        bool keyReporting;
        bool complete;
        key_reporting::ModeState metaEscape = key_reporting::ModeState::unknown;
    };
    constexpr key_reporting::ModeState reset = key_reporting::ModeState::reset;
    const Case cases[] = {
        {{}, "", false, false},
        {{{0, "\x1b[?62;22c"}}, "", false, true},             // xterm, tmux: no key reporting
        {{{0, "\x1b[?0u\x1b[?62;c"}}, "", true, true},        // kitty
        {{{0, "ab\x1b[A\x1b[?1u"}}, "ab\x1b[A", true, false}, // keys first, the rest not yet in
        {{{0, "\x1b"}, {120, "[?62;22c"}}, "", false, true},  // split after ESC: no "6" typed
        {{{0, "\x1b[?0"}, {200, "u\x1b[?6"}, {300, "2c"}}, "", true, true},
        {{{0, "\x1b[12;1R\x1b[97u"}}, "\x1b[12;1R\x1b[97u", false, false}, // no private marker: keys
        {{{0, "\x1b\x1b[?62c"}}, "\x1b", false, true},                     // Esc typed, then the answer
        {{{0, "\x1b[?62c\x1b[?1u"}}, "\x1b[?1u", false, true},             // after the answer, all is keys
        {{{0, "\x1b[?6"}, {1000, "2c"}}, "2c", false, false},              // held too long: dropped
        {{{0, "\x1b[?1;2$y"}}, "\x1b[?1;2$y", false, false},               // another reply: for the decoder
        {{{0, "\x1b[?0u\x1b[?1036;2$y\x1b[?62c"}}, "", true, true, reset}, // metaSendsEscape known, off
        {{{0, "\x1b[?1036;2"}, {50, "$"}, {90, "y\x1b[?62c"}}, "", false, true, reset},
        {{{0, "a\x1b[?1036;2$x"}}, "a\x1b[?1036;2$x", false, false}, // no answer after all
    };
    for (const Case& c : cases) {
        key_reporting::AnswerFilter filter;
        std::vector<uint8_t> keys;
        std::string all;
        for (const Piece& piece : c.pieces) {
            filter.expire(piece.at_ms);
            filter.feed(reinterpret_cast<const uint8_t*>(piece.bytes.data()), piece.bytes.size(), piece.at_ms, keys);
            all += piece.bytes;
        }
        EXPECT_EQ(std::string(keys.begin(), keys.end()), c.keys) << testing::PrintToString(all);
        EXPECT_EQ(filter.keyReporting(), c.keyReporting) << testing::PrintToString(all);
        EXPECT_EQ(filter.complete(), c.complete) << testing::PrintToString(all);
        EXPECT_EQ(filter.metaEscape(), c.metaEscape) << testing::PrintToString(all);
    }
}

} // namespace
