#pragma once
// NetSemaphore: a counting semaphore for the send thread. The count is an atomic, so producing a
// unit while nobody sleeps costs one atomic add and one atomic load; the lock and the
// notification are paid only when a waiter has announced that it may sleep.
//
// No lost wake-up: a waiter announces itself (mSleepers, under mResourceObj) before it checks the
// count, and a producer adds to the count before it looks for sleepers, all with full ordering.
// So either the waiter's check sees the new unit, or the producer sees the waiter and notifies
// under mResourceObj, which the waiter holds from its announcement until it is inside the wait.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Networks {

class NetSemaphore {
public:
    // Blocks until the count is at least `count`, then takes it.
    void WaitResource(std::int32_t count = 1);
    // Blocks until the count is at least 1, then takes all of it; the amount taken.
    std::int32_t WaitAny();
    // Adds to the count and wakes a waiter.
    void ProduceResrouce(std::int32_t count = 1);

private:
    bool TryTake(std::int32_t count);

    std::atomic<std::int32_t> mResource{0};
    // Waiters between their announcement and their return; changed under mResourceObj.
    std::atomic<std::int32_t> mSleepers{0};
    std::mutex mResourceObj;
    std::condition_variable mAvailable;
};

}  // namespace Networks
