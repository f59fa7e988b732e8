#include "binding/LuaMutex.h"

namespace binding {

namespace {

// The Lua locks the current thread holds, with their depth.
std::vector<std::pair<LuaMutex*, int>>& Held() {
    thread_local std::vector<std::pair<LuaMutex*, int>> held;
    return held;
}

void CountIn(LuaMutex* m) {
    auto& held = Held();
    for (auto& [mutex, depth] : held) {
        if (mutex == m) {
            ++depth;
            return;
        }
    }
    held.emplace_back(m, 1);
}

}  // namespace

void LuaMutex::lock() {
    mutex_.lock();
    CountIn(this);
}

bool LuaMutex::try_lock() {
    if (!mutex_.try_lock()) return false;
    CountIn(this);
    return true;
}

// An entry whose depth falls to 0 stays in the list: the next lock on this thread finds it again
// without a reallocation (a thread meets only a few Lua locks in its life).
void LuaMutex::unlock() {
    for (auto& [mutex, depth] : Held()) {
        if (mutex == this) {
            --depth;
            break;
        }
    }
    mutex_.unlock();
}

int LuaMutex::DepthHere() const {
    for (const auto& [mutex, depth] : Held()) {
        if (mutex == this) return depth;
    }
    return 0;
}

LuaUnlock::LuaUnlock() {
    for (auto& [mutex, depth] : Held()) {
        if (depth == 0) continue;
        released_.emplace_back(mutex, depth);
        for (int i = 0; i < depth; ++i) mutex->mutex_.unlock();
        depth = 0;
    }
}

LuaUnlock::~LuaUnlock() {
    // Taken back in the order first taken, each at its depth.
    for (auto& [mutex, depth] : released_) {
        for (int i = 0; i < depth; ++i) mutex->mutex_.lock();
        for (auto& [heldMutex, heldDepth] : Held()) {
            if (heldMutex == mutex) heldDepth = depth;
        }
    }
}

}  // namespace binding
