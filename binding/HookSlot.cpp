/*
 * Keeps the slots of each class findable by name and swaps the function in a slot while other
 * threads may be calling it. A store publishes a new target and retires the old one; retired
 * targets are freed by a later moment with no counted readers, either in a store or when the last
 * reader leaves. One mutex guards slot ownership and the retired list, while the class map is
 * accessed without it.
 */
#include "binding/HookSlot.h"

#include <map>
#include <mutex>

#include "binding/LuaFunction.h"

namespace binding {

namespace {

// Borrows both arrays, which must outlive the map entry; names[i] belongs to slots[i].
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
    // Built on first use, so registrations running during static initialization find it ready
    // whatever the order of source files.
    static std::map<std::string, ClassSlots, std::less<>> classes;
    return classes;
}

// Targets replaced while a reader may still use them, under the slots' mutex.
std::vector<std::shared_ptr<HookTarget>>& Retired() {
    static std::vector<std::shared_ptr<HookTarget>> retired;
    return retired;
}

// Takes the retired targets out when no reader is counted (the caller holds the slots' mutex).
// A retired target is no longer published, so a reader counted after this test cannot reach it.
std::vector<std::shared_ptr<HookTarget>> TakeReclaimable(std::atomic<int>& readers, std::atomic<bool>& pending) {
    std::vector<std::shared_ptr<HookTarget>> out;
    // A reader counts itself before loading the target, and a writer replaces the target before
    // this load. With sequentially consistent order, either the count shows the reader or the
    // reader sees the new target, so zero means no one holds a retired one.
    if (readers.load(std::memory_order_seq_cst) != 0) return out;
    out.swap(Retired());
    pending.store(false, std::memory_order_relaxed);
    return out;
}

}  // namespace

std::shared_ptr<LuaFunction> HookSlot::Load() const {
    std::lock_guard lock(SlotMutex());
    return owned_ ? owned_->fn : nullptr;
}

void HookSlot::Store(std::shared_ptr<LuaFunction> fn) {
    std::shared_ptr<HookTarget> next;
    if (fn) {
        // Taken before fn is moved from; the target then keeps the core alive for as long as it
        // exists.
        auto core = fn->Core();
        next = std::make_shared<HookTarget>(HookTarget{std::move(fn), std::move(core)});
    }
    std::vector<std::shared_ptr<HookTarget>> freed;
    {
        std::lock_guard lock(SlotMutex());
        std::shared_ptr<HookTarget> old = std::move(owned_);
        owned_ = std::move(next);
        target_.store(owned_.get(), std::memory_order_seq_cst);
        filled_.store(owned_ != nullptr, std::memory_order_relaxed);
        if (old) {
            Retired().push_back(std::move(old));
            retiredPending_.store(true, std::memory_order_relaxed);
        }
        // With a reader still counted this stays empty, and the old target waits in the retired
        // list.
        freed = TakeReclaimable(readers_, retiredPending_);
    }
    // `freed` is released here, outside the slots' mutex: releasing a function takes the Lua lock.
}

void HookSlot::ReclaimRetired() {
    std::vector<std::shared_ptr<HookTarget>> freed;
    std::lock_guard lock(SlotMutex());
    freed = TakeReclaimable(readers_, retiredPending_);
    // Released after the mutex (declared first, destroyed last).
}

HookTableRegistration::HookTableRegistration(const char* className, const char* const* names, HookSlot* slots,
                                             std::size_t count) {
    HookRegistry::Add(className, names, slots, count);
}

void HookRegistry::Add(const char* className, const char* const* names, HookSlot* slots, std::size_t count) {
    // Registering a class name again replaces its earlier entry.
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
            // Load and Store each take the slots' mutex, which is not recursive, so it must not be
            // held around this loop.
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
