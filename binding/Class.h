#pragma once
// binding::Class<T>: registers a C++ class for Lua under `native` by its full name.
//
//   binding::Class<AssetBundles::AssetBundleManager>(env, "AssetBundles.AssetBundleManager")
//       .Base<engine::Component>()
//       .Method("IsAssetBundleLoaded", &AssetBundleManager::IsAssetBundleLoaded)
//       .Method("GetBuffer", overloadA, overloadB)          // overloads: first match wins
//       .Property("DownloadUrl", &AssetBundleManager::DownloadUrl)      // read
//       .Property("Volume", &X::GetVolume, &X::SetVolume)                // read/write
//       .WriteProperty("MuteBGM", [](X& x, bool m) { x.MuteBGM(m); })    // write
//       .Field("interval", &TouchPress::interval)
//       .StaticMethod("Get", &AssetAsyncLoader::Get)
//       .StaticProperty("LOGIN_URL", getter, setter)          // native.URLSetting.LOGIN_URL
//       .Constant("MN_TEST_MSG", std::string("..."))
//       .RawMethod("MapAssetPath", candidate)                 // a hand-built Candidate
//       .Private()                                             // visible after native.hotfix
//       .Field("m_count", &X::m_count);
//
// Methods are member function pointers (of T or a base) or callables taking T& or T* first.
// Calling Method (or StaticMethod) again with a name adds overloads. Every function goes
// through the one trampoline (NativeFunction.h): argument count and type errors, and
// exceptions thrown by the C++ side, become Lua errors naming "<Class>.<member>".
// Holds the environment's lock while it lives.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "binding/Callbacks.h"
#include "binding/ClassBuilder.h"
#include "binding/Invoke.h"
#include "binding/LuaEnv.h"
#include "binding/Values.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace binding {

namespace detail {
template <class T>
std::string EngineTypeName() {
    if constexpr (requires {
                      typename T::Self;
                      T::StaticTypeName();
                  }) {
        if constexpr (std::is_same_v<typename T::Self, T>) return T::StaticTypeName();
    }
    return {};
}
}  // namespace detail

template <class T>
class Class : public ClassBuilder {
public:
    Class(LuaEnv& env, std::string fullName)
        : ClassBuilder(env, typeid(T), std::move(fullName), detail::EngineTypeName<T>(),
                       std::is_base_of_v<engine::Object, T>) {
        // Rule: a component registered for Lua is in the engine's type registry too, so scripts
        // can add it by type (AddMissingComponent, AddComponent) like the engine's own.
        if constexpr (std::is_base_of_v<engine::Component, T>) {
            if constexpr (requires { typename T::Self; }) {
                if constexpr (std::is_same_v<typename T::Self, T>) engine::RegisterType<T>();
            }
        }
    }

    // The members of B are offered by T's objects; a T converts wherever a B is expected.
    template <class B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base of T");
        AddBase(typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }

    // Following members are non-public: reachable from Lua only after native.hotfix opened the class.
    Class& Private() {
        private_ = true;
        return *this;
    }
    Class& Public() {
        private_ = false;
        return *this;
    }

    template <class... F>
    Class& Method(const char* name, F... overloads) {
        static_assert(sizeof...(F) >= 1, "a method needs a function");
        (AddFunction(Scope::Instance, name, MakeMethodCandidate<T>(std::move(overloads))), ...);
        return *this;
    }

    template <class... F>
    Class& StaticMethod(const char* name, F... overloads) {
        static_assert(sizeof...(F) >= 1, "a static method needs a function");
        (AddFunction(Scope::Static, name, MakeCandidate(std::move(overloads))), ...);
        return *this;
    }

    // Getters: a member function of no arguments or a callable taking T& (or T*).
    // Setters: a member function of one argument or a callable taking (T&, value).
    template <class G>
    Class& Property(const char* name, G get) {
        AddProperty(Scope::Instance, name, MakeMethodCandidate<T>(std::move(get)), std::nullopt);
        return *this;
    }
    template <class G, class S>
    Class& Property(const char* name, G get, S set) {
        AddProperty(Scope::Instance, name, MakeMethodCandidate<T>(std::move(get)),
                    MakeMethodCandidate<T>(std::move(set)));
        return *this;
    }
    template <class S>
    Class& WriteProperty(const char* name, S set) {
        AddProperty(Scope::Instance, name, std::nullopt, MakeMethodCandidate<T>(std::move(set)));
        return *this;
    }

    // Static properties: getters take nothing, setters one value.
    template <class G>
    Class& StaticProperty(const char* name, G get) {
        AddProperty(Scope::Static, name, MakeCandidate(std::move(get)), std::nullopt);
        return *this;
    }
    template <class G, class S>
    Class& StaticProperty(const char* name, G get, S set) {
        AddProperty(Scope::Static, name, MakeCandidate(std::move(get)), MakeCandidate(std::move(set)));
        return *this;
    }
    template <class S>
    Class& WriteStaticProperty(const char* name, S set) {
        AddProperty(Scope::Static, name, std::nullopt, MakeCandidate(std::move(set)));
        return *this;
    }

    // Members whose candidate is built by hand (several results, a conversion chosen by the
    // argument's Lua type, a getter that needs the handle itself): registered as they are.
    Class& RawMethod(const char* name, Candidate candidate) {
        AddFunction(Scope::Instance, name, std::move(candidate));
        return *this;
    }
    Class& RawStaticMethod(const char* name, Candidate candidate) {
        AddFunction(Scope::Static, name, std::move(candidate));
        return *this;
    }
    Class& RawProperty(const char* name, std::optional<Candidate> get, std::optional<Candidate> set = std::nullopt) {
        AddProperty(Scope::Instance, name, std::move(get), std::move(set));
        return *this;
    }

    // A data member, read/write (read-only when it is const).
    template <class V, class C>
    Class& Field(const char* name, V C::*field) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
        auto get = [field](T& self) -> const V& { return self.*field; };
        if constexpr (std::is_const_v<V>) {
            AddProperty(Scope::Instance, name, MakeMethodCandidate<T>(get), std::nullopt);
        } else {
            auto set = [field](T& self, V value) { self.*field = std::move(value); };
            AddProperty(Scope::Instance, name, MakeMethodCandidate<T>(get), MakeMethodCandidate<T>(set));
        }
        return *this;
    }
    template <class V, class C>
    Class& ReadField(const char* name, V C::*field) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
        AddProperty(Scope::Instance, name, MakeMethodCandidate<T>([field](T& self) -> const V& { return self.*field; }),
                    std::nullopt);
        return *this;
    }

    // A static variable, read/write (read-only when it is const).
    template <class V>
    Class& StaticField(const char* name, V* variable) {
        auto get = [variable]() -> const V& { return *variable; };
        if constexpr (std::is_const_v<V>) {
            AddProperty(Scope::Static, name, MakeCandidate(get), std::nullopt);
        } else {
            auto set = [variable](V value) { *variable = std::move(value); };
            AddProperty(Scope::Static, name, MakeCandidate(get), MakeCandidate(set));
        }
        return *this;
    }

    template <class V>
    Class& Constant(const char* name, const V& value) {
        if (L()) {
            binding::Push(L(), value);
            AddConstantFromStack(name);
        }
        return *this;
    }

    // native.X.Y(args...) calls the static New registered by hand: for objects the engine
    // makes and owns (scene objects), handed to Lua as their handles.
    Class& CallableAsNew() {
        MakeCallable();
        return *this;
    }

    // native.X.Y.New(args...) and native.X.Y(args...): a new T in a shared handle. Call again
    // with other argument lists for overloads.
    template <class... A>
    Class& Constructor() {
        static_assert(!std::is_base_of_v<engine::Object, T>, "engine objects are created by the engine");
        AddFunction(Scope::Static, "New", MakeCandidate([](A... args) {
                        // Aggregates (plain wait records, for one) are built with braces: not
                        // every compiler accepts parentheses for them yet.
                        if constexpr (std::is_constructible_v<T, A...>) {
                            return std::make_shared<T>(std::forward<A>(args)...);
                        } else {
                            return std::make_shared<T>(T{std::forward<A>(args)...});
                        }
                    }));
        MakeCallable();
        return *this;
    }
};

}  // namespace binding
