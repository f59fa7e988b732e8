#include "binding/LuaMutex.h"

#include <algorithm>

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

void LuaMutex::unlock() {
    auto& held = Held();
    auto it = std::find_if(held.begin(), held.end(), [this](const auto& h) { return h.first == this; });
    if (it != held.end() && --it->second == 0) held.erase(it);
    mutex_.unlock();
}

int LuaMutex::DepthHere() const {
    for (const auto& [mutex, depth] : Held()) {
        if (mutex == this) return depth;
    }
    return 0;
}

LuaUnlock::LuaUnlock() {
    released_.swap(Held());
    for (auto& [mutex, depth] : released_) {
        for (int i = 0; i < depth; ++i) mutex->mutex_.unlock();
    }
}

LuaUnlock::~LuaUnlock() {
    // Taken back in the order first taken.
    for (auto& [mutex, depth] : released_) {
        for (int i = 0; i < depth; ++i) mutex->mutex_.lock();
    }
    auto& held = Held();
    held.insert(held.end(), released_.begin(), released_.end());
}

}  // namespace binding
