#pragma once
// engine::TypeRegistry: name -> type (base, factory). Lets code and scripts add or find a
// component by type name, and lets scene documents and object templates name their components.
//
// A C++ type joins with ENGINE_TYPE(Type, Base) inside its class body; it is registered on first
// use of TypeOf<Type>() (AddComponent<Type>() does that), or ahead of time with
// RegisterType<Type>(), which libraries call from an explicit registration function so that
// lookups by name work before any C++ use. Other code (the Lua layer) may register a name with
// its own factory. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace engine {

class TypeRegistry {
public:
    // Registers or returns the existing entry. A second registration of a name keeps the first
    // entry (and logs a warning when the base differs). baseName must be registered already.
    static const TypeInfo& Register(std::string_view name, std::string_view baseName,
                                    std::function<std::shared_ptr<Object>()> create);
    static const TypeInfo* Find(std::string_view name);
    static bool IsA(std::string_view name, std::string_view baseName);
    static std::vector<std::string> Names();
    // The type of a live object, through its TypeName(); null when unregistered.
    static const TypeInfo* TypeOfObject(const Object& obj);
};

template <class T>
const TypeInfo& TypeOf();

namespace detail {
template <class T>
const TypeInfo& RegisterTypeOnce() {
    static_assert(std::is_same_v<typename T::Self, T>, "the class needs ENGINE_TYPE(Class, Base)");
    std::function<std::shared_ptr<Object>()> create;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        create = [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
    if constexpr (std::is_void_v<typename T::Base>) {
        return TypeRegistry::Register(T::StaticTypeName(), {}, std::move(create));
    } else {
        const TypeInfo& base = TypeOf<typename T::Base>();
        return TypeRegistry::Register(T::StaticTypeName(), base.name, std::move(create));
    }
}
}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo& info = detail::RegisterTypeOnce<T>();
    return info;
}

template <class T>
void RegisterType() {
    (void)TypeOf<T>();
}

}  // namespace engine

// Inside a class body: ENGINE_TYPE(Button, Component), or with a registry name that differs from
// the C++ name: ENGINE_TYPE_NAMED(AssetBundleManager, Component, "AssetBundles.AssetBundleManager").
// It leaves the body in `private:`, so write an access specifier after it. A component made by a
// factory registered by name must return that name from TypeName(): copies (Instantiate) and
// documents find its type through it.
#define ENGINE_TYPE_NAMED(Type, BaseType, NameText)                    \
public:                                                                \
    using Self [[maybe_unused]] = Type;                                \
    using Base [[maybe_unused]] = BaseType;                            \
    static constexpr const char* StaticTypeName() { return NameText; } \
    const char* TypeName() const override { return NameText; }         \
                                                                       \
private:

#define ENGINE_TYPE(Type, BaseType) ENGINE_TYPE_NAMED(Type, BaseType, #Type)
