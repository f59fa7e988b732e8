// The runtime facilities scripts reach beside the engine's: typed arrays, lists and dictionaries
// (native.System.Collections.Generic.List(T), Dictionary(K, V), System.Array.CreateInstance),
// the enumerator bridge, object creation by type (System.Activator), member-lookup flags and
// reflective member access (type:GetField/GetProperty/GetMethod), memory streams scripts create
// and the collector (System.GC). The containers live in Lua (lua/RuntimeScript.cpp); this file
// gives them the type checks and member lookups only C++ can answer.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/ClassRegistry.h"
#include "binding/Enum.h"
#include "binding/LuaRoutine.h"
#include "binding/LuaStack.h"
#include "binding/ObjectHandle.h"
#include "binding/TypeRef.h"
#include "binding/TypeTable.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Debug.h"
#include "lua/RuntimeScript.h"
#include "lua/ScriptMemoryStream.h"
#include "lua/ShellRegistration.h"

namespace {

enum class BindingFlags {};

// helpers.IsInstance(value, typeName): whether the value is an object of that type (or derived).
int IsInstance(lua_State* L) {
    binding::TypeRef type;
    bool converted = true;
    try {
        type = binding::Get<binding::TypeRef>(L, 2);
    } catch (const std::exception&) {
        converted = false;
    }
    binding::ObjectHandle* h = binding::ToHandle(L, 1);
    if (!converted || !h) {
        lua_pushboolean(L, 0);
        return 1;
    }
    bool is = type.type != typeid(void) && binding::TypeTable::CanCast(h->type, type.type);
    if (!is && h->isEngineObject && !type.engineName.empty()) {
        if (auto* obj = static_cast<engine::Object*>(h->Get()))
            is = engine::TypeRegistry::IsA(obj->TypeName(), type.engineName);
    }
    lua_pushboolean(L, is);
    return 1;
}

// Looks `name` up in the table on top (through its bases for member tables); leaves the value.
bool Found(lua_State* L, const char* name, bool raw) {
    lua_pushstring(L, name);
    if (raw) lua_rawget(L, -2);
    else lua_gettable(L, -2);
    if (!lua_isnil(L, -1) && !lua_isboolean(L, -1)) return true;
    lua_pop(L, 2);
    return false;
}

// Pushes kind ("Property" or "Method"), the property record or function, and whether it is static.
int PushMember(lua_State* L, bool isStatic) {
    const bool record = binding::IsPropertyRecord(L, -1);
    if (!record && !lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 0;
    }
    lua_pushstring(L, record ? "Property" : "Method");
    lua_insert(L, -2);
    lua_pushboolean(L, isStatic);
    return 3;
}

// helpers.FindMember(type, name, public, nonPublic, instance, static) -> kind, value, isStatic.
// Non-public members are found whether or not native.hotfix has opened the class.
int FindMember(lua_State* L) {
    binding::TypeRef type;
    try {
        type = binding::Get<binding::TypeRef>(L, 1);
    } catch (const std::exception&) {
        return 0;
    }
    const char* name = luaL_checkstring(L, 2);
    const bool visibility[2] = {lua_toboolean(L, 3) != 0, lua_toboolean(L, 4) != 0};
    const bool instance = lua_toboolean(L, 5) != 0, isStatic = lua_toboolean(L, 6) != 0;
    if (type.type == typeid(void) || type.fullName.empty()) return 0;
    for (int v = 0; v < 2; ++v) {
        if (!visibility[v]) continue;
        const bool isPrivate = v == 1;
        if (instance) {
            if (isPrivate) binding::PushPrivateMemberTable(L, type.type);
            else binding::PushMemberTable(L, type.type);
            if (Found(L, name, false)) return PushMember(L, false);
            lua_pop(L, 1);
        }
        if (isStatic) {
            binding::PushStaticTable(L, type.fullName, isPrivate);
            if (Found(L, name, true)) return PushMember(L, true);
            lua_pop(L, 1);
            if (!isPrivate) {
                binding::PushClassTable(L, type.fullName);
                if (Found(L, name, true)) return PushMember(L, true);
                lua_pop(L, 1);
            }
        }
    }
    return 0;
}

void RegisterMemoryStream(binding::LuaEnv& env) {
    using S = ScriptMemoryStream;
    using Bytes = std::vector<std::uint8_t>;
    binding::Enum<S::SeekOrigin>(env, "System.IO.SeekOrigin", {{"Begin", 0}, {"Current", 1}, {"End", 2}});
    binding::Class<S>(env, "System.IO.MemoryStream")
        .Constructor<>()
        .Constructor<int>()
        .Constructor<Bytes>()
        .Constructor<Bytes, bool>()
        .Property("Length", &S::Length)
        .Property("Position", &S::Position, &S::SetPosition)
        .Property("Capacity", &S::Capacity)
        .Property("CanRead", &S::CanRead)
        .Property("CanWrite", &S::CanWrite)
        .Property("CanSeek", &S::CanSeek)
        .Method(
            "Write", [](S& s, const Bytes& bytes) { s.Write(bytes, 0, static_cast<int>(bytes.size())); },
            [](S& s, const Bytes& bytes, int offset, int count) { s.Write(bytes, offset, count); })
        .Method("WriteByte", [](S& s, std::uint8_t b) { s.WriteByte(b); })
        .Method("Read", &S::Read)
        .Method("ReadByte", &S::ReadByte)
        .Method("Seek", &S::Seek)
        .Method("SetLength", &S::SetLength)
        .Method("ToArray", &S::ToArray)
        .Method("GetBuffer", &S::ToArray)
        .Method("Flush", [](S&) {})
        .Method("Close", &S::Close)
        .Method("Dispose", &S::Close);
}

// Routines on any component, from a coroutine, a function or an enumerator (the bridge).
void RegisterComponentRoutines(binding::LuaEnv& env) {
    using engine::Component;
    binding::Class<Component>(env, "Engine.Component")
        .Method("StartCoroutine",
                [](Component& c, engine::Routine routine) { return c.StartCoroutine(std::move(routine)); })
        .Method("StopCoroutine", [](Component& c, const engine::RoutineHandle& handle) { c.StopCoroutine(handle); })
        .Method("StopAllCoroutines", [](Component& c) { c.StopAllCoroutines(); });
}

// Runs the Lua half with (native, helpers, type methods).
void RunRuntimeScript(binding::LuaEnv& env) {
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    binding::StackGuard guard(L);
    const char* source = RuntimeScriptSource();
    if (luaL_loadbuffer(L, source, std::strlen(source), "=runtime") != LUA_OK) {
        engine::Debug::LogError("runtime facilities: " + binding::ErrorText(L, -1));
        return;
    }
    lua_getglobal(L, "native");
    lua_newtable(L);
    lua_pushcfunction(L, IsInstance);
    lua_setfield(L, -2, "IsInstance");
    lua_pushcfunction(L, FindMember);
    lua_setfield(L, -2, "FindMember");
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, binding::TYPE_METHODS_KEY);
    if (lua_pcall(L, 3, 0, 0) != LUA_OK) engine::Debug::LogError("runtime facilities: " + binding::ErrorText(L, -1));
}

}  // namespace

void RegisterRuntimeClasses(binding::LuaEnv& env) {
    binding::Enum<BindingFlags>(env, "System.Reflection.BindingFlags",
                                {{"Default", 0},
                                 {"IgnoreCase", 1},
                                 {"DeclaredOnly", 2},
                                 {"Instance", 4},
                                 {"Static", 8},
                                 {"Public", 16},
                                 {"NonPublic", 32},
                                 {"FlattenHierarchy", 64},
                                 {"InvokeMethod", 256},
                                 {"CreateInstance", 512},
                                 {"GetField", 1024},
                                 {"SetField", 2048},
                                 {"GetProperty", 4096},
                                 {"SetProperty", 8192}});
    RegisterMemoryStream(env);
    RegisterComponentRoutines(env);
    RunRuntimeScript(env);
}
