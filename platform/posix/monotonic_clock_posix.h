// The one clock of the POSIX back ends: the tick clock, the terminal's
// waits and the command screen's frames all count time on it.
#pragma once
#include <cstdint>

// Microseconds on the monotonic clock: frames are timed to the
// microsecond, as in whole milliseconds an interval could end up to a
// millisecond short.
int64_t monotonicUs();

// Milliseconds on the same clock.
inline int64_t monotonicMs() { return monotonicUs() / 1000; }
