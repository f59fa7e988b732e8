// The value types on their two hot paths, each against a reference in the same run:
//  - vector arithmetic: `c = a + b * 2` on three-component vectors from Lua, a million times,
//    against the same loop over a pure-Lua table vector class (a metatable with __add/__mul
//    making tables); the C++ heap allocations of the measured loop are counted (operator new)
//    and reported per operation;
//  - transform.position: a Lua loop reading and writing the position of 10 000 scene objects
//    (one frame's worth), against the same loop through a hand-written lua_CFunction pair
//    (getpos(t) / setpos(t, p)) over the same handles and the same vector values.
// Ratios are medians of alternating pairs with their interquartile range (bench/PairedRatio.h).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <lua.hpp>

#include "bench/PairedRatio.h"
#include "binding/LuaEnv.h"
#include "binding/ObjectHandle.h"
#include "binding/ValueTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "lua/ShellRegistration.h"

namespace {
std::atomic<long> g_newCalls{0};
}  // namespace

// Every C++ heap allocation of the process goes through here while the benchmark runs.
void* operator new(std::size_t size) {
    g_newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kVectorOps = 1000000;
constexpr int kObjects = 10000;

const char* const kVectorLoop = R"(
local a, b = ...
local c
for i = 1, )"
                                "1000000"
                                R"( do c = a + b * 2 end
return c
)";

const char* const kTableVectorClass = R"(
local V = {}
V.__index = V
local setmetatable = setmetatable
local function new(x, y, z) return setmetatable({x = x, y = y, z = z}, V) end
V.__add = function(a, b) return new(a.x + b.x, a.y + b.y, a.z + b.z) end
V.__mul = function(a, k) return new(a.x * k, a.y * k, a.z * k) end
TableVector = new
)";

const char* const kBoundPositionLoop = R"(
local ts = ...
for i = 1, #ts do
  local t = ts[i]
  local p = t.position
  p.x = p.x + 1
  t.position = p
end
)";

const char* const kRawPositionLoop = R"(
local ts = ...
local getpos, setpos = getpos, setpos
for i = 1, #ts do
  local t = ts[i]
  local p = getpos(t)
  p.x = p.x + 1
  setpos(t, p)
end
)";

engine::Transform* RawTransform(lua_State* L) {
    binding::ObjectHandle* h = binding::ToHandle(L, 1);
    void* p = h ? h->Get() : nullptr;
    if (!p) luaL_error(L, "a transform expected");
    return static_cast<engine::Transform*>(static_cast<engine::Object*>(p));
}

int GetPos(lua_State* L) {
    const engine::Vector3 v = RawTransform(L)->position();
    new (binding::NewValue(L, binding::ValueKind::Vector3)) engine::Vector3(v);
    return 1;
}

int SetPos(lua_State* L) {
    engine::Transform* t = RawTransform(L);
    auto* v = static_cast<engine::Vector3*>(binding::ToValue(L, 2, binding::ValueKind::Vector3));
    if (!v) return luaL_error(L, "a vector expected");
    t->SetPosition(*v);
    return 0;
}

struct Fixture {
    binding::LuaEnv env;
    int vectorLoop = LUA_NOREF, boundLoop = LUA_NOREF, rawLoop = LUA_NOREF, transforms = LUA_NOREF;

    Fixture() {
        RegisterShellClasses(env);
        lua_State* L = env.L();
        std::string error;
        if (!env.DoString(kTableVectorClass, "vector class", &error)) std::fprintf(stderr, "%s\n", error.c_str());
        lua_register(L, "getpos", GetPos);
        lua_register(L, "setpos", SetPos);
        vectorLoop = Load(kVectorLoop);
        boundLoop = Load(kBoundPositionLoop);
        rawLoop = Load(kRawPositionLoop);
        lua_createtable(L, kObjects, 0);
        for (int i = 0; i < kObjects; ++i) {
            binding::Push(L, engine::GameObject::Create("Item" + std::to_string(i))->transform());
            lua_rawseti(L, -2, i + 1);
        }
        transforms = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    int Load(const char* text) {
        lua_State* L = env.L();
        if (luaL_loadstring(L, text) != LUA_OK) {
            std::fprintf(stderr, "value_types: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
            return LUA_NOREF;
        }
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }

    void Run(int loop, int args) {
        lua_State* L = env.L();
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        lua_insert(L, -1 - args);
        if (lua_pcall(L, args, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "value_types: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }

    void VectorLoop(bool bound) {
        lua_State* L = env.L();
        if (bound) {
            binding::Push(L, engine::Vector3(1, 2, 3));
            binding::Push(L, engine::Vector3(4, 5, 6));
        } else {
            lua_getglobal(L, "TableVector");
            lua_pushnumber(L, 1), lua_pushnumber(L, 2), lua_pushnumber(L, 3);
            lua_call(L, 3, 1);
            lua_getglobal(L, "TableVector");
            lua_pushnumber(L, 4), lua_pushnumber(L, 5), lua_pushnumber(L, 6);
            lua_call(L, 3, 1);
        }
        Run(vectorLoop, 2);
    }

    void PositionLoop(bool bound) {
        lua_rawgeti(env.L(), LUA_REGISTRYINDEX, transforms);
        Run(bound ? boundLoop : rawLoop, 1);
    }
};

}  // namespace

int main() {
    engine::Engine::Reset();
    {
        Fixture f;
        // One measured loop alone, for the allocation count (a full collection first, so the
        // collector's own bookkeeping does not fall inside it).
        lua_gc(f.env.L(), LUA_GCCOLLECT);
        const long before = g_newCalls.load();
        f.VectorLoop(true);
        const long allocations = g_newCalls.load() - before;
        std::printf("value_types: vector arithmetic: %ld C++ heap allocations over %d operations (%.6f each)\n",
                    allocations, kVectorOps, static_cast<double>(allocations) / kVectorOps);

        bench::RatioOptions o;
        o.sampleSeconds = 0.05;
        const bench::Ratio vectors = bench::MeasureRatio([&] { f.VectorLoop(false); }, [&] { f.VectorLoop(true); }, o);
        bench::PrintRatio("value_types", "Vector3 a + b * 2 (x1e6)", "a pure-Lua table vector class", vectors,
                          "at most 1.5");
        const bench::Ratio positions =
            bench::MeasureRatio([&] { f.PositionLoop(false); }, [&] { f.PositionLoop(true); }, o);
        bench::PrintRatio("value_types", "transform.position read+write (10000 objects)",
                          "a hand-written lua_CFunction pair", positions, "at most 1.5");
        f.env.Dispose();
    }
    engine::Engine::Reset();
    return 0;
}
