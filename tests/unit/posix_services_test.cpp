// The small POSIX services: the tick arithmetic of the clock, the exact
// environment lookup; the interpreter's arguments as the host gets them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/common/pc_ticks.h"
#include "platform/posix/command/child_process_posix.h"
#include "platform/posix/system/system_posix.h"

namespace {

TEST(PosixLaunch, TheCommandReachesTheInterpreterInUtf8) {
    // The bytes are code page 437: 0x82 is é, 0xE1 is ß and 0xB0 is ░, while 0x01 must pass
    // through unchanged.
    const std::string tail = "/C DOOM2 -FILE CAF\x82.WAD \xE1\xB0\x01~";
    Launch launch(Text("/bin/COMMAND.COM"), Text(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
    char* const* argv = launch.argv();
    EXPECT_STREQ(argv[0], "/bin/COMMAND.COM");
    EXPECT_STREQ(argv[1], "/C");
    // Everything behind "/C " stays one argument, spaces included.
    EXPECT_STREQ(argv[2], "DOOM2 -FILE CAF\xC3\xA9.WAD \xC3\x9F\xE2\x96\x91\x01~"); // é, ß, ░
    EXPECT_EQ(argv[3], nullptr);
}

TEST(PcTicks, TicksAre182PerTenSecondsAndAWaitNeverEndsEarly) {
    // 54 * 182 / 10000 is 0.98, still tick 0; 55 gives 1.001, so tick 1 starts there.
    EXPECT_EQ(pc_ticks::tickAt(54), 0u);
    EXPECT_EQ(pc_ticks::tickAt(55), 1u);
    EXPECT_EQ(pc_ticks::tickAt(10000), 182u);
    // Starts at 1 because tick 0 has no earlier millisecond to compare with.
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
    // 18 ticks last 18 * 10000 / 182 = 989.01 ms, so 990 in whole milliseconds rounded up.
    EXPECT_LE(second_ms, 990);
}

TEST(PosixEnvironment, FindsOnlyTheExactName) {
    // The value holds a "=" itself, so the name must end at the first one.
    setenv("PORTALIX_PROBE", "C:\\DOS\\COMMAND.COM=x", 1);
    setenv("PORTALIX_PROBE_LONGER", "other", 1);
    const PosixEnvironment environment;
    Text value;
    ASSERT_TRUE(environment.find("PORTALIX_PROBE", value));
    EXPECT_EQ(value, "C:\\DOS\\COMMAND.COM=x");
    EXPECT_FALSE(environment.find("portalix_probe", value));
    EXPECT_FALSE(environment.find("PORTALIX_PROB", value));
    // The environment belongs to the whole process, so later tests would still see these.
    unsetenv("PORTALIX_PROBE");
    unsetenv("PORTALIX_PROBE_LONGER");
}

} // namespace
