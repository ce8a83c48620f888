/*
 * Converts between milliseconds and timer ticks in whole numbers, at 182 ticks in ten seconds.
 */
#include "platform/common/pc_ticks.h"

namespace {

constexpr int64_t ticksPerTenSeconds = 182;
constexpr int64_t tenSeconds_ms = 10000;

} // namespace

namespace pc_ticks {

uint64_t tickAt(int64_t elapsed_ms) { return static_cast<uint64_t>(elapsed_ms * ticksPerTenSeconds / tenSeconds_ms); }

// Rounds up: tick 1 begins at 54.9 ms, so this gives 55, where tickAt first returns 1.
int64_t tickStart_ms(uint64_t tick) {
    return (static_cast<int64_t>(tick) * tenSeconds_ms + ticksPerTenSeconds - 1) / ticksPerTenSeconds;
}

int32_t msUntilTick(uint32_t tick, int64_t now_ms) {
    const uint64_t current = tickAt(now_ms);
    // Target 2 from 0xFFFFFFFF gives 3 ahead.
    const auto ahead = static_cast<int32_t>(tick - static_cast<uint32_t>(current));
    if (ahead <= 0) return 0;
    const int64_t wait_ms = tickStart_ms(current + static_cast<uint64_t>(ahead)) - now_ms;
    return wait_ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wait_ms);
}

} // namespace pc_ticks
