// Delay waits at least as long as asked, on the monotonic clock.
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, DelayWaitsAtLeastTheTimeAsked) {
    const std::int64_t start = MonotonicMs();
    Delay(30);
    EXPECT_GE(MonotonicMs() - start, 30);
}
