#pragma once
// ListenerType: the type of a listener or action as a value: its family (Callback or Action) and
// its argument types, with one canonical name ("Callback", "Callback<System.Int32>",
// "Action<System.String,System.Single>"). Lua names it by a type object whose full name is the
// canonical name; the registry turns such a name back into its argument types. Basic argument
// types are known under their runtime names ("System.Int32", "System.Single", "System.String"...).
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "binding/Callbacks.h"
#include "binding/TypeRef.h"

namespace lua_host {

enum class ListenerFamily { Callback, Action };

struct ListenerType {
    ListenerFamily family = ListenerFamily::Callback;
    std::vector<binding::TypeRef> args;

    std::string Name() const;
    binding::TypeRef AsTypeRef() const;
    friend bool operator==(const ListenerType& a, const ListenerType& b) { return a.Name() == b.Name(); }

    // The listener type a type object names (registered by AsTypeRef, or made by MakeGeneric...).
    static std::optional<ListenerType> FromTypeRef(const binding::TypeRef& type);

    template <class... A>
    static ListenerType OfCallback() {
        return ListenerType{ListenerFamily::Callback, {ArgType<A>()...}};
    }

private:
    template <class A>
    static binding::TypeRef ArgType() {
        return BasicType(typeid(std::remove_cvref_t<A>));
    }
    static binding::TypeRef BasicType(std::type_index type);
};

// The runtime name of a type ("System.Int32" for int, the registered full name for a class).
std::string TypeDisplayName(const binding::TypeRef& type);
// Resolves "System.Int32"-style names (and plain C++ basic types) to a type object with the C++
// type filled in; other types come back as they are.
binding::TypeRef ResolveBasicType(const binding::TypeRef& type);
// Whether the type is one the standard conversion handles (booleans, numbers, strings).
bool IsBasicType(const binding::TypeRef& type);

}  // namespace lua_host
