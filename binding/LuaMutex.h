#pragma once
// binding::LuaMutex: the Lua lock. A recursive mutex that also knows, per thread, how deep the
// thread holds it, so that code about to wait for another thread can let go of it completely
// for the wait (LuaUnlock) and take it back at the same depth afterwards.
//
// Rule: no thread joins or waits for another thread while it holds the Lua lock. The other
// thread may need the lock (a filled hook slot on the operation it runs), so holding it while
// waiting would hang both. The waiting thread's own Lua call is suspended in C code meanwhile;
// a call that another thread makes in between runs to its end before it releases the lock, just
// as a nested call would.
#include <mutex>
#include <utility>
#include <vector>

namespace binding {

class LuaMutex {
public:
    void lock();
    bool try_lock();
    void unlock();
    // How deep the calling thread holds this lock (0: not at all).
    int DepthHere() const;

private:
    friend class LuaUnlock;
    std::recursive_mutex mutex_;
};

// Releases every Lua lock the calling thread holds, for as long as it lives; takes each back at
// its depth when it goes.
class LuaUnlock {
public:
    LuaUnlock();
    ~LuaUnlock();
    LuaUnlock(const LuaUnlock&) = delete;
    LuaUnlock& operator=(const LuaUnlock&) = delete;

private:
    std::vector<std::pair<LuaMutex*, int>> released_;
};

}  // namespace binding
