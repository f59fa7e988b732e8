#include "net/NetSemaphore.h"

namespace Networks {

bool NetSemaphore::TryTake(std::int32_t count) {
    std::int32_t have = mResource.load();
    while (have >= count) {
        if (mResource.compare_exchange_weak(have, have - count)) return true;
    }
    return false;
}

void NetSemaphore::WaitResource(std::int32_t count) {
    if (TryTake(count)) return;
    std::unique_lock lock(mResourceObj);
    mSleepers.fetch_add(1);
    mAvailable.wait(lock, [&] { return TryTake(count); });
    mSleepers.fetch_sub(1);
}

std::int32_t NetSemaphore::WaitAny() {
    std::int32_t taken = mResource.exchange(0);
    if (taken > 0) return taken;
    // A unit produced between the exchange above and the check below is found by the check.
    std::unique_lock lock(mResourceObj);
    mSleepers.fetch_add(1);
    mAvailable.wait(lock, [&] {
        taken = mResource.exchange(0);
        return taken > 0;
    });
    mSleepers.fetch_sub(1);
    return taken;
}

void NetSemaphore::ProduceResrouce(std::int32_t count) {
    mResource.fetch_add(count);
    if (mSleepers.load() == 0) return;
    // A waiter that announced itself holds the lock until it sleeps: taking the lock here means
    // it is asleep (and the notification reaches it) or it has not yet checked the count (and
    // the check finds the unit).
    { std::lock_guard lock(mResourceObj); }
    // All waiters re-check: with waits of different sizes, waking one could pick one that still
    // cannot proceed while another could.
    mAvailable.notify_all();
}

}  // namespace Networks
