/*
 * Turns listener types into canonical names and back. Name joins the family and the display names
 * of the arguments; AsTypeRef stores the type in a process-wide map under that name and returns a
 * type object that carries the name; FromTypeRef looks the name up again. A type with arguments
 * must therefore have passed through AsTypeRef before FromTypeRef can find it. One mutex guards
 * the map, while the table of basic names is constant once built.
 */
#include "lua/ListenerType.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace lua_host {

namespace {

struct BasicName {
    std::type_index type;
    const char* name;
};

// long long has rows of its own because std::int64_t may be long, which is a distinct C++ type.
// Where the two are the same type, the earlier row matches first and the later one is a harmless
// duplicate.
const std::vector<BasicName>& BasicNames() {
    static const std::vector<BasicName> names = {
        {typeid(bool), "System.Boolean"},       {typeid(char), "System.Char"},
        {typeid(std::int8_t), "System.SByte"},  {typeid(std::uint8_t), "System.Byte"},
        {typeid(std::int16_t), "System.Int16"}, {typeid(std::uint16_t), "System.UInt16"},
        {typeid(std::int32_t), "System.Int32"}, {typeid(std::uint32_t), "System.UInt32"},
        {typeid(std::int64_t), "System.Int64"}, {typeid(std::uint64_t), "System.UInt64"},
        {typeid(long long), "System.Int64"},    {typeid(unsigned long long), "System.UInt64"},
        {typeid(float), "System.Single"},       {typeid(double), "System.Double"},
        {typeid(std::string), "System.String"},
    };
    return names;
}

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, ListenerType>& Registry() {
    static std::map<std::string, ListenerType> registry;
    return registry;
}

}  // namespace

binding::TypeRef ListenerType::BasicType(std::type_index type) {
    for (const auto& b : BasicNames())
        if (b.type == type) return binding::TypeRef{type, b.name, {}};
    return binding::TypeRef::From(type);
}

std::string TypeDisplayName(const binding::TypeRef& type) {
    for (const auto& b : BasicNames())
        if (b.type == type.type) return b.name;
    if (!type.fullName.empty()) return type.fullName;
    if (!type.engineName.empty()) return type.engineName;
    return type.type.name();
}

binding::TypeRef ResolveBasicType(const binding::TypeRef& type) {
    const std::string& name = type.fullName.empty() ? type.engineName : type.fullName;
    for (const auto& b : BasicNames()) {
        // typeid(void) marks a type known by name alone, so names are compared just in that case:
        // {void, "System.Int32"} comes back with the C++ type int.
        if (b.type == type.type || (type.type == typeid(void) && name == b.name)) {
            return binding::TypeRef{b.type, b.name, {}};
        }
    }
    return type;
}

bool IsBasicType(const binding::TypeRef& type) {
    const binding::TypeRef resolved = ResolveBasicType(type);
    for (const auto& b : BasicNames())
        if (b.type == resolved.type) return true;
    return false;
}

std::string ListenerType::Name() const {
    std::string name = family == ListenerFamily::Callback ? "Callback" : "Action";
    if (args.empty()) return name;
    name += "<";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) name += ",";
        name += TypeDisplayName(args[i]);
    }
    return name + ">";
}

binding::TypeRef ListenerType::AsTypeRef() const {
    const std::string name = Name();
    {
        // Registering the same name again replaces an equal entry, so repeated calls are harmless.
        std::lock_guard lock(RegistryMutex());
        Registry().insert_or_assign(name, *this);
    }
    return binding::TypeRef{typeid(void), name, {}};
}

std::optional<ListenerType> ListenerType::FromTypeRef(const binding::TypeRef& type) {
    const std::string& name = type.fullName.empty() ? type.engineName : type.fullName;
    // The bare names carry no arguments, so they are answered without the registry or its lock.
    if (name == "Callback") return ListenerType{ListenerFamily::Callback, {}};
    if (name == "Action") return ListenerType{ListenerFamily::Action, {}};
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(name);
    if (it == Registry().end()) return std::nullopt;
    return it->second;
}

}  // namespace lua_host
