// The cost of the hook prologue: a hookable operation with an empty slot against the same body
// without the prologue, measured in the same run. The table shows both; the ratio line comes from
// alternating pairs of the two (bench/PairedRatio.h).
//
// Both sides run one copy of the body (a function of its own, aligned to a cache line) on one
// string, so they differ only by the prologue: where the linker puts two copies of a loop, or
// where the heap puts two strings, would otherwise decide the figure of a process.
#include <algorithm>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/PairedRatio.h"
#include "binding/HookCall.h"
#include "binding/HookSlot.h"

namespace {

#define PATHS_HOOKS(OP, CTOR) OP(Normalise, 0)
BINDING_HOOK_TABLE(PathsHooks, "Bench.Paths", PATHS_HOOKS);

// The body of a typical small shell operation: a path's separators made uniform in place.
__attribute__((noinline, aligned(64))) void NormaliseBody(std::string& path) {
    std::replace(path.begin(), path.end(), '\\', '/');
}

__attribute__((noinline, aligned(64))) void NormalisePlain(std::string& path) { NormaliseBody(path); }

__attribute__((noinline, aligned(64))) void NormaliseHooked(std::string& path) {
    HOTFIX(PathsHooks, Normalise_0, void, path);
    NormaliseBody(path);
}

const std::string kPath = "Assets\\AssetsPackage\\UI\\Prefabs\\Common\\UINoticeTip.prefab";

// One unit of the paired measurement on each side, on one string for both.
std::string g_path = kPath;

__attribute__((noinline, aligned(64))) void PlainUnit() {
    NormalisePlain(g_path);
    benchmark::DoNotOptimize(g_path.data());
    g_path[6] = '\\';
}

__attribute__((noinline, aligned(64))) void HookedUnit() {
    NormaliseHooked(g_path);
    benchmark::DoNotOptimize(g_path.data());
    g_path[6] = '\\';
}

void BM_Plain(benchmark::State& state) {
    std::string path = kPath;
    for (auto _ : state) {
        NormalisePlain(path);
        benchmark::DoNotOptimize(path.data());
        path[6] = '\\';
    }
}

void BM_HookedEmptySlot(benchmark::State& state) {
    std::string path = kPath;
    for (auto _ : state) {
        NormaliseHooked(path);
        benchmark::DoNotOptimize(path.data());
        path[6] = '\\';
    }
}

}  // namespace

BENCHMARK(BM_Plain)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_HookedEmptySlot)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both sides are plain functions of one shape, so the harness calls them through the same code.
    const bench::Ratio r = bench::MeasureRatio(&PlainUnit, &HookedUnit);
    bench::PrintRatio("hook_prologue", "hooked/plain time", "the body without the prologue", r, "within 1.05");
    return 0;
}
