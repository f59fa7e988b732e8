#pragma once
// Hookable: the base of every object whose operations Lua may replace. It carries a liveness
// record from its constructor on, and every Lua handle of the object shares a weak link to that
// record, so a handle reads as null once the object is gone: the receiver a constructor hook
// keeps (before any owner could link to the object), the receiver of a hook on an object no
// shared_ptr owns, and an engine component that is still being built.
//
// A copy or a move is a new object with a record of its own; assignment keeps the target's.
// The record dies with the object's last base destructor, on whichever thread destroys it.
#include <memory>

namespace binding {

class Hookable {
public:
    // The record that handles link to (weakly: it expires when the object is destroyed). A
    // reference, so that pushing a handle that Lua already has costs no reference count.
    const std::shared_ptr<const void>& LivenessRecord() const { return life_; }

protected:
    Hookable() : life_(NewRecord()) {}
    Hookable(const Hookable&) : life_(NewRecord()) {}
    Hookable(Hookable&&) noexcept : life_(NewRecord()) {}
    Hookable& operator=(const Hookable&) { return *this; }
    Hookable& operator=(Hookable&&) noexcept { return *this; }
    ~Hookable() = default;

private:
    static std::shared_ptr<const void> NewRecord() { return std::make_shared<const char>(0); }

    std::shared_ptr<const void> life_;
};

}  // namespace binding
