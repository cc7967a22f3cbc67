/*
 * Checks the allocator that can be told to fail one chosen call, along with its shared counters of
 * calls and live blocks, which are reset before and after.
 */
#include "platform/allocation.h"

#include <gtest/gtest.h>

TEST(Allocation, FailsExactlyTheChosenCall) {
    ResetAllocation();
    void* first = TryAllocate(8);
    // Counts from 0 at the next call, so 1 spares the second request and hits the third.
    FailAllocationAt(1);
    void* second = TryAllocate(8);
    void* third = TryAllocate(0);
    void* fourth = TryAllocate(8);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);  // only that one call fails
    EXPECT_EQ(allocationControl.calls, 4);
    EXPECT_EQ(allocationControl.live, 3);
    ReleaseBlock(first);
    ReleaseBlock(second);
    ReleaseBlock(fourth);
    ReleaseBlock(nullptr);
    EXPECT_EQ(allocationControl.live, 0);
    ResetAllocation();
    EXPECT_EQ(allocationControl.failAt, -1);
}
