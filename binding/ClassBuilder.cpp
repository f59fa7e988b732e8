/*
 * Writes a C++ type's functions, properties, constants and base links into one environment's Lua
 * tables. The constructor takes the lock and declares the type; functions, properties and
 * constants then get their table from PushTarget, which reads private_, so visibility must be set
 * before a member is added. With a null L_, the type and its bases still reach TypeTable while the
 * Lua work is skipped.
 */
#include "binding/ClassBuilder.h"

#include "binding/ClassRegistry.h"
#include "binding/LuaEnv.h"
#include "binding/LuaStack.h"
#include "binding/ObjectHandle.h"

namespace binding {

namespace {

// __call of a class table: drops the class table and calls its New.
int CallNew(lua_State* L) {
    lua_getfield(L, 1, "New");
    // Y(a, b) arrives as [Y, a, b]; New takes slot 1, leaving [New, a, b] and a call with two
    // arguments.
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Members are looked up in the target's own table only: member tables reach their bases' members
// through __index, and a derived class that registers a name its base has must get a member of
// its own instead of adding to (or replacing) the base's.
void RawGetField(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, -2);
}

}  // namespace

ClassBuilder::ClassBuilder(LuaEnv& env, std::type_index type, std::string fullName, std::string engineName,
                           bool engineObject)
    : lock_(env.Mutex()), L_(env.L()), type_(type), fullName_(std::move(fullName)) {
    TypeTable::Declare(type_, fullName_, std::move(engineName), engineObject);
    if (!L_) return;
    StackGuard guard(L_);
    PushDeclaredClassTable(L_, fullName_);
}

std::string ClassBuilder::MemberName(const char* name) const { return fullName_ + "." + name; }

void ClassBuilder::PushTarget(Scope scope, bool property) {
    if (scope == Scope::Instance) {
        if (private_) PushPrivateMemberTable(L_, type_);
        else PushMemberTable(L_, type_);
    } else if (private_ || property) {
        // Static properties stay out of the class table: a key present there would be read
        // directly, without StaticIndex running the getter.
        PushStaticTable(L_, fullName_, private_);
    } else {
        PushClassTable(L_, fullName_);
    }
}

void ClassBuilder::AddFunction(Scope scope, const char* name, Candidate c) {
    if (!L_) return;
    StackGuard guard(L_);
    PushTarget(scope, false);
    RawGetField(L_, name);
    if (NativeFunction* existing = ToNativeFunction(L_, -1)) {
        // The overload joins the function object already stored, so method caches holding that
        // function stay valid and need no clearing.
        existing->candidates.push_back(std::move(c));
        return;
    }
    lua_pop(L_, 1);
    NativeFunction fn;
    fn.name = MemberName(name);
    fn.candidates.push_back(std::move(c));
    PushNativeFunction(L_, std::move(fn));
    lua_setfield(L_, -2, name);
    MembersChanged();
}

void ClassBuilder::AddProperty(Scope scope, const char* name, std::optional<Candidate> get,
                               std::optional<Candidate> set) {
    if (!L_) return;
    StackGuard guard(L_);
    PushTarget(scope, true);
    RawGetField(L_, name);
    // An existing record is reused, so a getter and a setter may come from separate calls; any
    // other value is replaced.
    if (!IsPropertyRecord(L_, -1)) {
        lua_pop(L_, 1);
        NewPropertyRecord(L_);
        lua_pushvalue(L_, -1);
        lua_setfield(L_, -3, name);
    }
    for (auto [field, candidate] : {std::pair{"get", &get}, std::pair{"set", &set}}) {
        if (!*candidate) continue;
        NativeFunction fn;
        fn.name = MemberName(name);
        fn.candidates.push_back(std::move(**candidate));
        PushNativeFunction(L_, std::move(fn));
        lua_setfield(L_, -2, field);
    }
    MembersChanged();
}

void ClassBuilder::AddConstantFromStack(const char* name) {
    if (!L_) return;
    const int value = lua_gettop(L_);
    PushTarget(Scope::Static, false);
    lua_pushvalue(L_, value);
    lua_setfield(L_, -2, name);
    // Drops the value along with the table: a value at slot 3 leaves the top at 2.
    lua_settop(L_, value - 1);
}

void ClassBuilder::AddBase(std::type_index base, TypeTable::Upcast cast) {
    TypeTable::AddBase(type_, base, cast);
    if (!L_) return;
    StackGuard guard(L_);
    LinkBaseMembers(L_, type_, base);
    MembersChanged();
}

void ClassBuilder::MembersChanged() {
    ClearMethodCaches(L_);
    // PushHandleIndex picks the cache table or ClassIndex by whether the type has properties, so a
    // first property changes the __index needed.
    RefreshHandleMetatables(L_);
}

void ClassBuilder::MakeCallable() {
    if (!L_) return;
    StackGuard guard(L_);
    PushDeclaredClassTable(L_, fullName_);
    lua_getmetatable(L_, -1);
    lua_pushcfunction(L_, CallNew);
    lua_setfield(L_, -2, "__call");
}

}  // namespace binding
