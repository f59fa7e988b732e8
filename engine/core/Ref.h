#pragma once
// Ref<T>: a weak handle to an engine object. It never keeps the object alive and reads as null
// once the object has been destroyed (Destroy, DestroyImmediate, Unload(true)) or released by its
// owner. This is what "none" and IsNull mean throughout the shell.
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    // From a raw pointer to a live object owned by a shared_ptr (what GetComponent, Find and
    // Create return); an object not owned by a shared_ptr gives a null handle.
    Ref(T* obj) {
        if (obj)
            ptr_ = std::static_pointer_cast<T>(
                const_cast<Object*>(static_cast<const Object*>(obj))->weak_from_this().lock());
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Weak()) {}
    // From a live object the caller can see (this, a reference); the object must be owned by a
    // shared_ptr already.
    static Ref FromThis(T* obj) {
        if (!obj) return {};
        return Ref(std::static_pointer_cast<T>(obj->shared_from_this()));
    }

    // The object, or null when it is gone or destroyed.
    T* Get() const {
        if (ptr_.expired()) return nullptr;
        T* raw = ptr_.lock().get();
        return (raw && !static_cast<const Object*>(raw)->IsDestroyed()) ? raw : nullptr;
    }
    std::shared_ptr<T> Lock() const {
        auto p = ptr_.lock();
        if (p && static_cast<const Object*>(p.get())->IsDestroyed()) return nullptr;
        return p;
    }
    bool IsNull() const { return Get() == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    const std::weak_ptr<T>& Weak() const { return ptr_; }
    void Reset() { ptr_.reset(); }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(std::dynamic_pointer_cast<U>(ptr_.lock()));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace engine
