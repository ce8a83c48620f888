// The PC timer's 18.2 ticks a second, counted on a clock of milliseconds
// from the moment a host's tick clock is made. Every host clock counts
// its ticks by these, whatever its own clock is.
#pragma once
#include <stdint.h>

namespace pc_ticks {

// The tick under way after elapsed_ms, and the first millisecond that
// lies wholly inside a tick: waiting until then never ends a tick early.
uint64_t tickAt(int64_t elapsed_ms);
int64_t tickStart_ms(uint64_t tick);

// How long from now_ms until the tick begins, 0 when it has. The tick is
// taken as the one nearest ahead of or behind the current one in 32-bit
// arithmetic, so a count that has wrapped still works.
int32_t msUntilTick(uint32_t tick, int64_t now_ms);

} // namespace pc_ticks
