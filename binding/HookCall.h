#pragma once
// The slow path of a filled hook slot: calls the Lua function with the converted receiver and
// arguments and converts its first result to the operation's result type. Included by every
// source file with hookable operations (after HookSlot.h).
#include <optional>
#include <type_traits>

#include "binding/HookSlot.h"
#include "binding/LuaFunction.h"

namespace binding {

// The result of a filled-slot call: whether the hook ran, and its converted result.
template <class R>
struct HookResult {
    std::optional<R> value;
    explicit operator bool() const { return value.has_value(); }
    R Take() { return std::move(*value); }
};
template <>
struct HookResult<void> {
    bool called = false;
    explicit operator bool() const { return called; }
    void Take() {}
};

// Calls the function in `slot`; an empty result means the slot was emptied meanwhile and the
// operation's own body runs.
template <class R, class... Args>
[[gnu::noinline, gnu::cold]] HookResult<R> TryCallHook(const HookSlot& slot, Args&&... args) {
    HookSlot::ReadScope reading;
    const HookTarget* target = slot.Current();
    if (!target) return {};
    if (!target->core) throw LuaError(LuaFunction::DisposedText());
    if constexpr (std::is_void_v<R>) {
        target->fn->CallIn<void>(*target->core, std::forward<Args>(args)...);
        return {true};
    } else {
        return {std::optional<R>(target->fn->CallIn<R>(*target->core, std::forward<Args>(args)...))};
    }
}

}  // namespace binding
