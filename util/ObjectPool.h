#pragma once
// ObjectPool<T>: idle objects kept for reuse, oldest first. Get hands out the oldest idle object
// or a new one; Release takes one back once (an object already idle is refused, so one object
// never goes to two owners). A pool made with `ClearOnSceneLoad` is registered with PoolRegistry
// for its whole life, so its idle objects are dropped whenever a scene has been loaded. Objects
// in use are never touched. Main thread only.
//
// Objects derived from util::Poolable also carry their pool state, which makes the checks O(1)
// and lets a holder that still works on an object (a manager that drives it each frame) defer
// its return: Release while it is held only marks it, and the last Unhold returns it.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "util/PoolRegistry.h"

namespace util {

// The pool state an object carries (see ObjectPool).
class Poolable {
public:
    bool IsIdle() const { return idle_; }
    bool IsHeld() const { return holds_ > 0; }

private:
    template <class T>
    friend class ObjectPool;
    bool idle_ = false;
    int holds_ = 0;
    bool releasePending_ = false;
};

enum class PoolClearing { ClearOnSceneLoad, Never };

template <class T>
class ObjectPool {
public:
    using Factory = std::function<std::shared_ptr<T>()>;
    // Runs on an object as it comes back (e.g. to empty a builder).
    using OnRelease = std::function<void(T&)>;
    // What Release did with an object.
    enum class Released { Pooled, Deferred, Refused };

    explicit ObjectPool(
        Factory factory = [] { return std::make_shared<T>(); }, OnRelease onRelease = {},
        PoolClearing clearing = PoolClearing::ClearOnSceneLoad)
        : factory_(std::move(factory)), onRelease_(std::move(onRelease)) {
        if (clearing == PoolClearing::ClearOnSceneLoad)
            registration_.emplace(PoolRegistry::Register([this] { Clear(); }));
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    std::shared_ptr<T> Get() {
        if (idle_.empty()) return factory_ ? factory_() : nullptr;
        std::shared_ptr<T> object = std::move(idle_.front());
        idle_.pop_front();
        if constexpr (kCarriesState) object->Poolable::idle_ = false;
        return object;
    }

    Released Release(std::shared_ptr<T> object) {
        if (!object || IsIdle(*object)) return Released::Refused;
        if constexpr (kCarriesState) {
            if (object->Poolable::holds_ > 0) {
                object->Poolable::releasePending_ = true;
                return Released::Deferred;
            }
            object->Poolable::idle_ = true;
        }
        if (onRelease_) onRelease_(*object);
        idle_.push_back(std::move(object));
        return Released::Pooled;
    }

    // A holder starts or stops working on an object; the last Unhold returns an object whose
    // release was deferred.
    void Hold(T& object) requires std::is_base_of_v<Poolable, T> { ++object.Poolable::holds_; }
    void Unhold(const std::shared_ptr<T>& object) requires std::is_base_of_v<Poolable, T> {
        if (!object || object->Poolable::holds_ == 0) return;
        if (--object->Poolable::holds_ > 0 || !object->Poolable::releasePending_) return;
        object->Poolable::releasePending_ = false;
        Release(object);
    }

    bool IsIdle(const T& object) const {
        if constexpr (kCarriesState) {
            return object.Poolable::idle_;
        } else {
            return std::any_of(idle_.begin(), idle_.end(), [&](const auto& o) { return o.get() == &object; });
        }
    }

    void Clear() {
        if constexpr (kCarriesState) {
            for (auto& object : idle_) object->Poolable::idle_ = false;
        }
        idle_.clear();
    }
    std::size_t IdleCount() const { return idle_.size(); }

private:
    static constexpr bool kCarriesState = std::is_base_of_v<Poolable, T>;

    Factory factory_;
    OnRelease onRelease_;
    std::deque<std::shared_ptr<T>> idle_;
    std::optional<PoolRegistry::Registration> registration_;
};

}  // namespace util
