#pragma once
// BriefMutex: a lock for critical sections of a few list moves, taken by two threads at a high
// rate (the receive queue, the byte-array pool). A contended std::mutex puts the second thread
// to sleep at once and the first pays a wake-up call on unlock, which costs far more than the
// section itself; this one tries a bounded number of times, with a processor pause between
// tries, before it blocks like the plain mutex. It meets the Lockable requirements; waits on a
// condition variable use Native().
#include <mutex>

namespace CustomDataStruct {

class BriefMutex {
public:
    void lock() {
        for (int i = 0; i < TRIES; ++i) {
            if (mMutex.try_lock()) return;
            Pause();
        }
        mMutex.lock();
    }
    bool try_lock() { return mMutex.try_lock(); }
    void unlock() { mMutex.unlock(); }
    std::mutex& Native() { return mMutex; }

private:
    // About as long as the longest section (a swap of two lists, a few dozen pool moves).
    static constexpr int TRIES = 64;

    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    std::mutex mMutex;
};

}  // namespace CustomDataStruct
