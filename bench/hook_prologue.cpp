// The cost of the hook prologue: a hookable operation with an empty slot against the same body
// without the prologue, measured in the same run. Prints the ratio at the end.
#include <algorithm>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "bench/TimeReporter.h"

namespace {

#define PATHS_HOOKS(OP, CTOR) OP(Normalise, 0)
BINDING_HOOK_TABLE(PathsHooks, "Bench.Paths", PATHS_HOOKS);

// The body of a typical small shell operation: a path's separators made uniform in place.
inline void NormaliseBody(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

__attribute__((noinline)) void NormalisePlain(std::string& path) { NormaliseBody(path); }

__attribute__((noinline)) void NormaliseHooked(std::string& path) {
    HOTFIX(PathsHooks, Normalise_0, void, path);
    NormaliseBody(path);
}

const std::string kPath = "Assets\\AssetsPackage\\UI\\Prefabs\\Common\\UINoticeTip.prefab";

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

BENCHMARK(BM_Plain)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HookedEmptySlot)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double plain = reporter.Time("BM_Plain"); plain > 0) {
        std::printf("hook_prologue: hooked/plain median time ratio = %.3f (goal: within 1.05)\n",
                    reporter.Time("BM_HookedEmptySlot") / plain);
    }
    benchmark::Shutdown();
    return 0;
}
