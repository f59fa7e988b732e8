#pragma once
// binding::ValueClass<T>: registers the Lua class of a value type (binding/ValueTypes.h) under
// `native`, by full name:
//
//   binding::ValueClass<engine::Bounds>(env, "Engine.Bounds")
//       .Constructor([](Vector3 center, Vector3 size) { return Bounds(center, size); })
//       .Property("center", [](const Bounds& b) { return b.center; },
//                 [](binding::ValueRef<Bounds> b, Vector3 c) { b->center = c; })
//       .Method("Encapsulate", [](binding::ValueRef<Bounds> b, Vector3 p) { b->Encapsulate(p); })
//       .StaticMethod("...", fn)            // native.Engine.Bounds.X(...)
//       .StaticProperty("zero", getter);    // read on the class table, a fresh value each time
//
// Members receive the value as their first parameter: `const T&` (a copy) to read it,
// ValueRef<T> to change the value in place. Every member goes through the trampoline, so
// errors name "<Class>.<member>" as elsewhere; the components themselves (`v.x`) and the
// operators are the kind's own fast functions. Constructors make native.X.Y(...),
// native.X.Y.New(...) and native.X.Y.new(...) alike.
#include <functional>
#include <string>
#include <utility>

#include "binding/Class.h"
#include "binding/ValueTypes.h"

namespace binding {

template <class T>
struct ValueStatics {};

template <class T>
class ValueClass {
public:
    ValueClass(LuaEnv& env, std::string fullName) : statics_(env, fullName), name_(std::move(fullName)) {
        PushValueMetatable(statics_.L(), ValueKindOf<T>::kind);
        lua_pop(statics_.L(), 1);
    }

    template <class... F>
    ValueClass& Constructor(F... overloads) {
        statics_.StaticMethod("New", overloads...);
        statics_.StaticMethod("new", std::move(overloads)...);
        MakeCallable();
        return *this;
    }
    template <class... F>
    ValueClass& Method(const char* name, F... overloads) {
        AddMember(ValueMembers::Methods, name, std::move(overloads)...);
        return *this;
    }
    template <class G>
    ValueClass& Property(const char* name, G get) {
        AddMember(ValueMembers::Getters, name, std::move(get));
        return *this;
    }
    template <class G, class S>
    ValueClass& Property(const char* name, G get, S set) {
        AddMember(ValueMembers::Getters, name, std::move(get));
        AddMember(ValueMembers::Setters, name, std::move(set));
        return *this;
    }
    template <class... F>
    ValueClass& StaticMethod(const char* name, F... overloads) {
        statics_.StaticMethod(name, std::move(overloads)...);
        return *this;
    }
    template <class G>
    ValueClass& StaticProperty(const char* name, G get) {
        statics_.StaticProperty(name, std::move(get));
        return *this;
    }
    // Members that answer several results (out parameters) or take any number of arguments:
    // `invoke` reads the Lua arguments itself and returns how many results it pushed.
    ValueClass& RawStaticMethod(const char* name, std::function<int(lua_State*)> invoke) {
        statics_.RawStaticMethod(name, RawCandidate(std::move(invoke), false));
        return *this;
    }
    ValueClass& RawMethod(const char* name, std::function<int(lua_State*)> invoke) {
        lua_State* L = statics_.L();
        NativeFunction fn;
        fn.name = name_ + "." + name;
        fn.candidates.push_back(RawCandidate(std::move(invoke), true));
        PushValueMembers(L, ValueKindOf<T>::kind, ValueMembers::Methods);
        PushNativeFunction(L, std::move(fn));
        lua_setfield(L, -2, name);
        lua_pop(L, 1);
        return *this;
    }
    template <class V>
    ValueClass& Constant(const char* name, const V& value) {
        statics_.Constant(name, value);
        return *this;
    }

private:
    struct Statics : Class<ValueStatics<T>> {
        using Class<ValueStatics<T>>::Class;
        using Class<ValueStatics<T>>::MakeCallable;
    };

    void MakeCallable() { statics_.MakeCallable(); }

    static Candidate RawCandidate(std::function<int(lua_State*)> invoke, bool receiver) {
        Candidate c;
        c.arity = 64;
        c.receiver = receiver;
        c.matches = [](lua_State*, int) { return true; };
        c.invoke = std::move(invoke);
        return c;
    }

    template <class... F>
    void AddMember(ValueMembers which, const char* name, F... overloads) {
        lua_State* L = statics_.L();
        NativeFunction fn;
        fn.name = name_ + "." + name;
        (fn.candidates.push_back(MakeCandidate(std::move(overloads), which == ValueMembers::Methods)), ...);
        PushValueMembers(L, ValueKindOf<T>::kind, which);
        PushNativeFunction(L, std::move(fn));
        lua_setfield(L, -2, name);
        lua_pop(L, 1);
    }

    Statics statics_;
    std::string name_;
};

}  // namespace binding
