// The failing-allocation helper over the C heap.
#include "platform/allocation.h"

#include <cstdlib>

// Counts every attempt and each live block around malloc and free, so that a chosen call can be
// made to fail.
AllocationControl allocationControl;

void ResetAllocation() { allocationControl = AllocationControl{}; }

void* TryAllocate(std::size_t bytes) {
    const long call = allocationControl.calls++;
    if (call == allocationControl.failAt) {
        return nullptr;
    }
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) {
        ++allocationControl.live;
    }
    return block;
}

void ReleaseBlock(void* block) {
    if (block != nullptr) {
        --allocationControl.live;
        std::free(block);
    }
}

void FailAllocationAt(long callsFromNow) {
    // After 5 calls, an argument of 2 sets failAt to 7: two calls pass, the third fails.
    allocationControl.failAt = allocationControl.calls + callsFromNow;
}
