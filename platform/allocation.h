// The one allocation helper for memory the programs let run out: it reports failure
// with a null result instead of throwing, and a test can make the n-th call fail so
// that every out-of-memory path is exercised.
#pragma once

#include <cstddef>

struct AllocationControl {
    long calls = 0;    // allocations attempted since the last reset
    long failAt = -1;  // number of the call that fails (0-based, counted like calls); -1 none
    long live = 0;     // blocks handed out and not yet released
};

extern AllocationControl allocationControl;

// Back to no forced failure, counters 0.
void ResetAllocation();

// A block of the given size (at least 1 byte is reserved), or nullptr when memory is
// short or this is the call chosen to fail.
void* TryAllocate(std::size_t bytes);

// Releases a block from TryAllocate; nullptr is ignored.
void ReleaseBlock(void* block);

// Makes the allocation `callsFromNow` calls ahead fail (0: the very next one).
void FailAllocationAt(long callsFromNow);
