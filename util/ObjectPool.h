#pragma once
// ObjectPool<T>: idle objects kept for reuse. Get hands out an idle object or a new one; Release
// takes one back (once: an object already idle is not added twice). The pool is registered with
// PoolRegistry for its whole life, so the idle objects are dropped whenever a scene has been
// loaded. Objects in use are never touched. Main thread only.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "util/PoolRegistry.h"

namespace util {

template <class T>
class ObjectPool {
public:
    using Factory = std::function<std::shared_ptr<T>()>;
    // Runs on an object as it comes back (e.g. to empty a builder).
    using OnRelease = std::function<void(T&)>;

    explicit ObjectPool(Factory factory = [] { return std::make_shared<T>(); }, OnRelease onRelease = {})
        : factory_(std::move(factory)), onRelease_(std::move(onRelease)),
          registration_(PoolRegistry::Register([this] { Clear(); })) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    std::shared_ptr<T> Get() {
        if (idle_.empty()) return factory_ ? factory_() : nullptr;
        std::shared_ptr<T> object = std::move(idle_.back());
        idle_.pop_back();
        return object;
    }

    void Release(std::shared_ptr<T> object) {
        if (!object || std::find(idle_.begin(), idle_.end(), object) != idle_.end()) return;
        if (onRelease_) onRelease_(*object);
        idle_.push_back(std::move(object));
    }

    void Clear() { idle_.clear(); }
    std::size_t IdleCount() const { return idle_.size(); }

private:
    Factory factory_;
    OnRelease onRelease_;
    std::vector<std::shared_ptr<T>> idle_;
    PoolRegistry::Registration registration_;
};

}  // namespace util
