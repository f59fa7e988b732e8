// The cost of the binding layer on the two hot paths between C++ and Lua, each against the same
// work done with the raw Lua C API in the same run:
//  - hook call: a hookable operation whose slot holds a Lua function, against pushing that
//    function, the receiver and the argument by hand and calling it with lua_pcall;
//  - method call: a registered C++ method called from a Lua loop, against a hand-written
//    lua_CFunction offered as a method of a hand-made userdata, called from the same loop.
// The table shows each side; the two ratio lines come from alternating pairs (bench/PairedRatio.h)
// of plain unit functions of one shape, aligned alike, working on one object.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "bench/PairedRatio.h"
#include "binding/Class.h"
#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "binding/LuaEnv.h"

namespace {

#define TALLY_HOOKS(OP, CTOR) OP(Add, 0)
BINDING_HOOK_TABLE(TallyHooks, "Bench.Tally", TALLY_HOOKS);

// A small shell class: one hookable operation and one plain method that does the same work.
class Tally : public binding::Hookable {
public:
    __attribute__((noinline)) int Add(int n) {
        HOTFIX(TallyHooks, Add_0, int, this, n);
        value_ += n;
        return value_;
    }
    __attribute__((noinline)) int Count(int n) {
        value_ += n;
        return value_;
    }

private:
    int value_ = 0;
};

constexpr int kLoopCalls = 1000;

const char* const kRawMeta = "bench.RawTally";

// The hand-written counterparts: a userdata holding the object's address, its metatable offering
// Count through a plain __index table.
void PushRawTally(lua_State* L, Tally* t) {
    auto** slot = static_cast<Tally**>(lua_newuserdatauv(L, sizeof(Tally*), 0));
    *slot = t;
    luaL_setmetatable(L, kRawMeta);
}

int RawCount(lua_State* L) {
    Tally* t = *static_cast<Tally**>(luaL_checkudata(L, 1, kRawMeta));
    const int n = static_cast<int>(luaL_checkinteger(L, 2));
    lua_pushinteger(L, t->Count(n));
    return 1;
}

struct Fixture {
    binding::LuaEnv env;
    Tally tally;
    int hookRef = LUA_NOREF;       // the hook function, for the raw call
    int boundLoopRef = LUA_NOREF;  // loop over the registered method
    int rawLoopRef = LUA_NOREF;    // loop over the hand-written method

    Fixture() {
        lua_State* L = env.L();
        binding::Class<Tally>(env, "Bench.Tally").Method("Count", &Tally::Count);

        luaL_newmetatable(L, kRawMeta);
        lua_newtable(L);
        lua_pushcfunction(L, RawCount);
        lua_setfield(L, -2, "Count");
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);

        std::string err;
        if (!env.DoString("hook_fn = function(self, n) return n + 1 end\n"
                          "native.hotfix('Bench.Tally', 'Add', hook_fn)",
                          "bench", &err)) {
            std::fprintf(stderr, "lua_calls: %s\n", err.c_str());
        }
        lua_getglobal(L, "hook_fn");
        hookRef = luaL_ref(L, LUA_REGISTRYINDEX);

        const std::string loop = "local obj = ...\nfor i = 1, " + std::to_string(kLoopCalls) + " do obj:Count(i) end";
        boundLoopRef = LoadLoop(loop);
        rawLoopRef = LoadLoop(loop);
    }

    int LoadLoop(const std::string& text) {
        lua_State* L = env.L();
        if (luaL_loadbuffer(L, text.data(), text.size(), "=loop") != LUA_OK) {
            std::fprintf(stderr, "lua_calls: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
            return LUA_NOREF;
        }
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // Runs a loop chunk with its object argument already pushed above the function.
    bool RunLoop(int loopRef, bool bound) {
        lua_State* L = env.L();
        lua_rawgeti(L, LUA_REGISTRYINDEX, loopRef);
        if (bound) binding::Push(L, &tally);
        else PushRawTally(L, &tally);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "lua_calls: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
            return false;
        }
        return true;
    }
};

Fixture* g_fixture = nullptr;

void BM_HookRawCall(benchmark::State& state) {
    lua_State* L = g_fixture->env.L();
    Tally& tally = g_fixture->tally;
    int n = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, g_fixture->hookRef);
        PushRawTally(L, &tally);
        lua_pushinteger(L, ++n & 0xffff);
        if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
        benchmark::DoNotOptimize(static_cast<int>(lua_tointeger(L, -1)));
        lua_pop(L, 1);
    }
}

void BM_HookBoundCall(benchmark::State& state) {
    Tally& tally = g_fixture->tally;
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tally.Add(++n & 0xffff));
    }
}

void BM_MethodRawLoop(benchmark::State& state) {
    for (auto _ : state) {
        if (!g_fixture->RunLoop(g_fixture->rawLoopRef, false)) {
            state.SkipWithError("loop failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLoopCalls);
}

void BM_MethodBoundLoop(benchmark::State& state) {
    for (auto _ : state) {
        if (!g_fixture->RunLoop(g_fixture->boundLoopRef, true)) {
            state.SkipWithError("loop failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLoopCalls);
}

// The units of the paired measurement.
int g_n = 0;

[[gnu::noinline, gnu::aligned(64)]] void RawHookUnit() {
    lua_State* L = g_fixture->env.L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_fixture->hookRef);
    PushRawTally(L, &g_fixture->tally);
    lua_pushinteger(L, ++g_n & 0xffff);
    lua_pcall(L, 2, 1, 0);
    benchmark::DoNotOptimize(static_cast<int>(lua_tointeger(L, -1)));
    lua_pop(L, 1);
}

[[gnu::noinline, gnu::aligned(64)]] void BoundHookUnit() {
    benchmark::DoNotOptimize(g_fixture->tally.Add(++g_n & 0xffff));
}

[[gnu::noinline, gnu::aligned(64)]] void RawLoopUnit() { g_fixture->RunLoop(g_fixture->rawLoopRef, false); }

[[gnu::noinline, gnu::aligned(64)]] void BoundLoopUnit() { g_fixture->RunLoop(g_fixture->boundLoopRef, true); }

}  // namespace

BENCHMARK(BM_HookRawCall)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_HookBoundCall)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MethodRawLoop)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MethodBoundLoop)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    {
        Fixture fixture;
        g_fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        // The collector starts each measurement from the same heap, whatever ran before it (the
        // raw side makes a userdata per call, so its share of the collection is part of its cost).
        lua_State* L = fixture.env.L();
        lua_gc(L, LUA_GCCOLLECT);
        const bench::Ratio hook = bench::MeasureRatio(&RawHookUnit, &BoundHookUnit);
        bench::PrintRatio("lua_calls", "hook call", "a raw lua_pcall of the hook", hook, "within 1.3");
        lua_gc(L, LUA_GCCOLLECT);
        const bench::Ratio method = bench::MeasureRatio(&RawLoopUnit, &BoundLoopUnit);
        bench::PrintRatio("lua_calls", "method call", "a hand-written lua_CFunction method", method, "within 1.3");
        g_fixture = nullptr;
        binding::HookRegistry::ClearAll();
    }
    benchmark::Shutdown();
    return 0;
}
