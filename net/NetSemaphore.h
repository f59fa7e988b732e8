#pragma once
// NetSemaphore: a counting semaphore for the send thread. A unit produced between a waiter's
// check and its going to sleep still wakes it: the count is checked and the wait entered under
// one lock.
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
    std::int32_t mResource = 0;
    std::mutex mResourceObj;
    std::condition_variable mAvailable;
};

}  // namespace Networks
