/*
 * Keeps one process-wide registry of C++ types with their names, an engine flag and the casts to
 * their direct bases. Declare and AddBase fill it, and Cast and CanCast walk the base links
 * recursively. One mutex guards both maps, and the helpers ending in Locked rely on their caller
 * to hold it. Lookups return copies, so their results stay usable after the lock is released.
 */
#include "binding/TypeTable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace binding {

namespace {

struct Entry {
    std::string fullName;
    std::string engineName;
    bool engineObject = false;
    std::vector<std::pair<std::type_index, TypeTable::Upcast>> bases;
};

struct Table {
    std::mutex mutex;
    std::map<std::type_index, Entry> types;
    // Full names and engine names share this map; std::less<> lets find take a string_view without
    // building a string.
    std::map<std::string, std::type_index, std::less<>> byName;
};

// Built on first use, so a Declare that runs from a static initialiser elsewhere finds the table
// ready.
Table& TheTable() {
    static Table table;
    return table;
}

// Depth-first along the declared bases; inheritance graphs here are a few levels deep.
void* CastLocked(const Table& t, void* p, std::type_index from, std::type_index to, int depth) {
    if (from == to) return p;
    // Stops the walk if the base links form a cycle. Equality is tested first, so a base 33 links
    // away is still found.
    if (depth > 32) return nullptr;
    auto it = t.types.find(from);
    if (it == t.types.end()) return nullptr;
    for (const auto& [base, cast] : it->second.bases) {
        // Each step applies its own cast, since under multiple inheritance a base can lie at
        // another address than the derived object. The first path in declaration order wins.
        if (void* r = CastLocked(t, cast(p), base, to, depth + 1)) return r;
    }
    return nullptr;
}

// The same walk as CastLocked but without a pointer, so it can answer when there is no object to
// cast.
bool ReachesLocked(const Table& t, std::type_index from, std::type_index to, int depth) {
    if (from == to) return true;
    if (depth > 32) return false;
    auto it = t.types.find(from);
    if (it == t.types.end()) return false;
    for (const auto& b : it->second.bases)
        if (ReachesLocked(t, b.first, to, depth + 1)) return true;
    return false;
}

}  // namespace

void TypeTable::Declare(std::type_index type, std::string fullName, std::string engineName, bool engineObject) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Declaring a type again updates its entry: the flag is overwritten, while an empty name
    // leaves the earlier one in place.
    Entry& e = t.types[type];
    e.engineObject = engineObject;
    if (!fullName.empty()) {
        t.byName.insert_or_assign(fullName, type);
        e.fullName = std::move(fullName);
    }
    if (!engineName.empty()) {
        t.byName.emplace(engineName, type);  // a full name of the same text wins
        e.engineName = std::move(engineName);
    }
}

void TypeTable::AddBase(std::type_index derived, std::type_index base, Upcast cast) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Creates the entry if the derived type has none yet, so bases may be added before Declare.
    auto& bases = t.types[derived].bases;
    for (const auto& b : bases)
        if (b.first == base) return;
    bases.emplace_back(base, cast);
}

bool TypeTable::IsDeclared(std::type_index type) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.types.count(type) != 0;
}

std::optional<std::type_index> TypeTable::FindByName(std::string_view name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(name);
    if (it == t.byName.end()) return std::nullopt;
    return it->second;
}

std::string TypeTable::FullName(std::type_index type) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.types.find(type);
    return it == t.types.end() ? std::string() : it->second.fullName;
}

std::string TypeTable::EngineName(std::type_index type) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.types.find(type);
    return it == t.types.end() ? std::string() : it->second.engineName;
}

// Must be called without the mutex held, as FullName locks it and std::mutex is not recursive.
std::string TypeTable::DisplayName(std::type_index type) {
    std::string full = FullName(type);
    if (!full.empty()) return full;
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::vector<std::type_index> TypeTable::Bases(std::type_index type) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    std::vector<std::type_index> out;
    auto it = t.types.find(type);
    if (it != t.types.end())
        for (const auto& b : it->second.bases) out.push_back(b.first);
    return out;
}

void* TypeTable::Cast(void* p, std::type_index from, std::type_index to) {
    if (!p) return nullptr;
    if (from == to) return p;
    Table& t = TheTable();
    // Held while the upcast functions run, so an Upcast must not call back into TypeTable.
    std::lock_guard lock(t.mutex);
    return CastLocked(t, p, from, to, 0);
}

bool TypeTable::CanCast(std::type_index from, std::type_index to) {
    if (from == to) return true;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return ReachesLocked(t, from, to, 0);
}

}  // namespace binding
