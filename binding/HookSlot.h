#pragma once
// Hook slots: one class-wide replaceable slot per hookable operation. A slot is empty or holds a
// Lua function that stands in for the operation's body. The prologue of a hookable operation is
// one relaxed load of the slot's flag and one test; only a filled slot takes the slow path,
// which reads the slot's published target without a lock and calls the function under the
// environment's lock.
//
// Slots are written under the slots' mutex (in practice on the main thread). A reader may run
// on any thread: it counts itself in a process-wide reader count while it uses a target, and a
// target replaced by a write is retired, not freed, until a moment when no reader is counted.
// A target also holds its environment's core, so a call needs no weak link to be locked.
//
// Slots are declared by one list per class, an X-macro of OP(name, overload) entries and at most
// one CTOR() entry, from which BINDING_HOOK_TABLE derives the enum index, the slot name
// ("__Hotfix0_Cleanup", "__Hotfix1_GetBuffer", "_c__Hotfix0_ctor") and the registration:
//
//   #define GAME_UTILITY_HOOKS(OP, CTOR) OP(FormatToEnginePath, 0) OP(GetSpecifyFilesInFolder, 0) ...
//   BINDING_HOOK_TABLE(GameUtilityHooks, "GameUtility", GAME_UTILITY_HOOKS)
//
//   std::string GameUtility::FormatToEnginePath(const std::string& path) {
//       HOTFIX(GameUtilityHooks, FormatToEnginePath_0, std::string, path);
//       ...
//   }
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace binding {

class LuaFunction;
struct LuaCore;

// What a filled slot publishes: the function and the core of its environment (null when the
// environment was already gone when the function was stored).
struct HookTarget {
    std::shared_ptr<LuaFunction> fn;
    std::shared_ptr<LuaCore> core;
};

class HookSlot {
public:
    bool IsFilled() const { return filled_.load(std::memory_order_relaxed); }
    // The function in the slot, or null; copied under the slots' mutex.
    std::shared_ptr<LuaFunction> Load() const;
    void Store(std::shared_ptr<LuaFunction> fn);

    // The published target, or null; only valid inside a ReadScope.
    const HookTarget* Current() const { return target_.load(std::memory_order_seq_cst); }

    // Counts the current thread as a reader of slot targets while it lives.
    class ReadScope {
    public:
        ReadScope() { readers_.fetch_add(1, std::memory_order_seq_cst); }
        ~ReadScope() {
            if (readers_.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
                retiredPending_.load(std::memory_order_relaxed))
                ReclaimRetired();
        }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
    };

private:
    // Frees the retired targets when no reader is counted.
    static void ReclaimRetired();

    std::atomic<bool> filled_{false};
    std::atomic<const HookTarget*> target_{nullptr};
    std::shared_ptr<HookTarget> owned_;  // the published target's owner, under the slots' mutex

    static inline std::atomic<int> readers_{0};
    static inline std::atomic<bool> retiredPending_{false};
};

// Registers one class's slot table; made by BINDING_HOOK_TABLE.
struct HookTableRegistration {
    HookTableRegistration(const char* className, const char* const* names, HookSlot* slots, std::size_t count);
};

class HookRegistry {
public:
    // The slot of (class full name, slot name), or null when the class has no such slot.
    static HookSlot* Find(std::string_view className, std::string_view slotName);
    // Every slot name of a class in declaration order (empty for an unknown class).
    static std::vector<std::string> SlotNames(std::string_view className);
    static bool HasClass(std::string_view className);
    // Empties every slot that holds a function of `core` (its environment is going away).
    static void ClearFunctionsOf(const LuaCore* core);
    // Empties every slot.
    static void ClearAll();

    static void Add(const char* className, const char* const* names, HookSlot* slots, std::size_t count);
};

}  // namespace binding

#define BINDING_HOOK_ENUM_(name, n) name##_##n,
#define BINDING_HOOK_CTOR_ENUM_() ctor_0,
#define BINDING_HOOK_NAME_(name, n) "__Hotfix" #n "_" #name,
#define BINDING_HOOK_CTOR_NAME_() "_c__Hotfix0_ctor",

#define BINDING_HOOK_TABLE(Table, ClassName, LIST)                                                          \
    struct Table {                                                                                          \
        enum Op : int { LIST(BINDING_HOOK_ENUM_, BINDING_HOOK_CTOR_ENUM_) Count };                          \
        static constexpr const char* const kClassName = ClassName;                                          \
        static constexpr const char* const kNames[] = {LIST(BINDING_HOOK_NAME_, BINDING_HOOK_CTOR_NAME_)};  \
        static_assert(sizeof(kNames) / sizeof(kNames[0]) == Count, "one name per slot");                    \
        static inline ::binding::HookSlot slots[Count];                                                     \
        static inline const ::binding::HookTableRegistration registration{ClassName, kNames, slots, Count}; \
    }

// The prologue of a hookable operation returning R (void allowed); the arguments are the
// receiver (instance operations) followed by the operation's arguments. The filled-slot path is
// out of line, so the empty-slot path stays one load and one test in the caller.
#define HOTFIX(Table, Op, R, ...)                                                                                \
    if (Table::slots[Table::Op].IsFilled()) [[unlikely]]                                                         \
        if (auto hotfix_result_ = ::binding::TryCallHook<R>(Table::slots[Table::Op] __VA_OPT__(, ) __VA_ARGS__)) \
    return hotfix_result_.Take()

// The prologue of an operation that returns a reference to something it keeps: a filled slot's
// result is stored in `storage` (a member of the receiver) and that is returned, so the reference
// outlives the call like the operation's own result does.
#define HOTFIX_INTO(Table, Op, R, storage, ...)                                                                    \
    if (Table::slots[Table::Op].IsFilled()) [[unlikely]]                                                           \
        if (auto hotfix_result_ = ::binding::TryCallHook<R>(Table::slots[Table::Op] __VA_OPT__(, ) __VA_ARGS__)) { \
            storage = hotfix_result_.Take();                                                                       \
            return storage;                                                                                        \
        }

// The constructor hook: runs after the object is fully built.
#define HOTFIX_CTOR(Table, self)                                             \
    do {                                                                     \
        if (Table::slots[Table::ctor_0].IsFilled()) [[unlikely]]             \
            ::binding::TryCallHook<void>(Table::slots[Table::ctor_0], self); \
    } while (0)
