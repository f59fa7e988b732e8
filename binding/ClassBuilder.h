#pragma once
// binding::ClassBuilder: the non-template half of Class<T>. It writes one class's members into
// the tables of one environment (see ClassRegistry.h for their layout) while holding the
// environment's lock.
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>

#include <lua.hpp>

#include "binding/LuaMutex.h"
#include "binding/NativeFunction.h"
#include "binding/TypeTable.h"

namespace binding {

class LuaEnv;

class ClassBuilder {
public:
    ClassBuilder(LuaEnv& env, std::type_index type, std::string fullName, std::string engineName, bool engineObject);
    ClassBuilder(const ClassBuilder&) = delete;
    ClassBuilder& operator=(const ClassBuilder&) = delete;

    const std::string& FullName() const { return fullName_; }
    lua_State* L() const { return L_; }

protected:
    enum class Scope { Instance, Static };

    // Adds a function (or one more overload of it).
    void AddFunction(Scope scope, const char* name, Candidate c);
    // Adds or completes a property record; a missing accessor leaves the record's as it is.
    void AddProperty(Scope scope, const char* name, std::optional<Candidate> get, std::optional<Candidate> set);
    // Stores the value on top of the stack (popped) as a static constant.
    void AddConstantFromStack(const char* name);
    void AddBase(std::type_index base, TypeTable::Upcast cast);
    // Lets the class table be called like a function: native.X.Y(...) is native.X.Y.New(...).
    void MakeCallable();

    bool private_ = false;

private:
    // Pushes the table a member of `scope` goes into (for the current visibility).
    void PushTarget(Scope scope, bool property);
    std::string MemberName(const char* name) const;
    // Handles look members up through caches and per-type metatables: refreshed after a change.
    void MembersChanged();

    std::unique_lock<LuaMutex> lock_;
    lua_State* L_;
    std::type_index type_;
    std::string fullName_;
};

}  // namespace binding
