// Monotonic millisecond clock and a waiting that sleeps instead of spinning.
#pragma once

#include <cstdint>

// Milliseconds on a clock that never jumps (not the time of day).
std::int64_t MonotonicMs();

// The same clock read cheaply, in steps of a few milliseconds (the kernel's tick).
std::int64_t CoarseMonotonicMs();

// Waits ms milliseconds (nothing for 0 or less); signals do not cut it short.
void Delay(int ms);
