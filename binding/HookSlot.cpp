#include "binding/HookSlot.h"

#include <map>
#include <mutex>

#include "binding/LuaFunction.h"

namespace binding {

namespace {

struct ClassSlots {
    const char* const* names;
    HookSlot* slots;
    std::size_t count;
};

std::mutex& SlotMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, ClassSlots, std::less<>>& Classes() {
    static std::map<std::string, ClassSlots, std::less<>> classes;
    return classes;
}

}  // namespace

std::shared_ptr<LuaFunction> HookSlot::Load() const {
    std::lock_guard lock(SlotMutex());
    return fn_;
}

void HookSlot::Store(std::shared_ptr<LuaFunction> fn) {
    std::shared_ptr<LuaFunction> old;
    {
        std::lock_guard lock(SlotMutex());
        old = std::move(fn_);
        fn_ = std::move(fn);
        filled_.store(fn_ != nullptr, std::memory_order_relaxed);
    }
    // `old` is released here, outside the slots' mutex: releasing takes the Lua lock.
}

HookTableRegistration::HookTableRegistration(const char* className, const char* const* names, HookSlot* slots,
                                             std::size_t count) {
    HookRegistry::Add(className, names, slots, count);
}

void HookRegistry::Add(const char* className, const char* const* names, HookSlot* slots, std::size_t count) {
    Classes()[className] = ClassSlots{names, slots, count};
}

HookSlot* HookRegistry::Find(std::string_view className, std::string_view slotName) {
    auto it = Classes().find(className);
    if (it == Classes().end()) return nullptr;
    const ClassSlots& c = it->second;
    for (std::size_t i = 0; i < c.count; ++i) {
        if (slotName == c.names[i]) return &c.slots[i];
    }
    return nullptr;
}

std::vector<std::string> HookRegistry::SlotNames(std::string_view className) {
    std::vector<std::string> names;
    auto it = Classes().find(className);
    if (it == Classes().end()) return names;
    for (std::size_t i = 0; i < it->second.count; ++i) names.emplace_back(it->second.names[i]);
    return names;
}

bool HookRegistry::HasClass(std::string_view className) { return Classes().find(className) != Classes().end(); }

void HookRegistry::ClearFunctionsOf(const LuaCore* core) {
    for (auto& [name, c] : Classes()) {
        for (std::size_t i = 0; i < c.count; ++i) {
            auto fn = c.slots[i].Load();
            if (fn && fn->BelongsTo(core)) c.slots[i].Store(nullptr);
        }
    }
}

void HookRegistry::ClearAll() {
    for (auto& [name, c] : Classes()) {
        for (std::size_t i = 0; i < c.count; ++i) c.slots[i].Store(nullptr);
    }
}

}  // namespace binding
