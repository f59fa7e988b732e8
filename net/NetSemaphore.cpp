#include "net/NetSemaphore.h"

namespace Networks {

void NetSemaphore::WaitResource(std::int32_t count) {
    std::unique_lock lock(mResourceObj);
    mAvailable.wait(lock, [&] { return mResource >= count; });
    mResource -= count;
}

std::int32_t NetSemaphore::WaitAny() {
    std::unique_lock lock(mResourceObj);
    mAvailable.wait(lock, [&] { return mResource >= 1; });
    const std::int32_t taken = mResource;
    mResource = 0;
    return taken;
}

void NetSemaphore::ProduceResrouce(std::int32_t count) {
    {
        std::lock_guard lock(mResourceObj);
        mResource += count;
    }
    // All waiters re-check: with waits of different sizes, waking one could pick one that still
    // cannot proceed while another could.
    mAvailable.notify_all();
}

}  // namespace Networks
