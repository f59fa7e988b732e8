#include "util/PoolRegistry.h"

#include <map>
#include <vector>

namespace util {

namespace {

struct Pools {
    int nextId = 0;
    std::map<int, std::function<void()>> clears;
};

Pools& State() {
    static Pools pools;
    return pools;
}

}  // namespace

PoolRegistry::Registration& PoolRegistry::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        Reset();
        id_ = other.id_;
        other.id_ = -1;
    }
    return *this;
}

void PoolRegistry::Registration::Reset() {
    if (id_ < 0) return;
    PoolRegistry::Unregister(id_);
    id_ = -1;
}

PoolRegistry::Registration PoolRegistry::Register(std::function<void()> clear) {
    if (!clear) return Registration();
    Pools& pools = State();
    const int id = pools.nextId++;
    pools.clears.emplace(id, std::move(clear));
    return Registration(id);
}

void PoolRegistry::Unregister(int id) { State().clears.erase(id); }

void PoolRegistry::ClearAll() {
    // A clear function may drop the last owner of another pool, which unregisters it: walk a
    // snapshot of the ids and skip the ones gone meanwhile.
    std::vector<int> ids;
    for (const auto& [id, clear] : State().clears) ids.push_back(id);
    for (int id : ids) {
        auto& clears = State().clears;
        auto it = clears.find(id);
        if (it == clears.end()) continue;
        std::function<void()> clear = it->second;
        clear();
    }
}

std::size_t PoolRegistry::Count() { return State().clears.size(); }

}  // namespace util
