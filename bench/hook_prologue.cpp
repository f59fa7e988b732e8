// The cost of the hook prologue: a hookable operation with an empty slot against the same body
// without the prologue, measured in the same run. The table shows both; the ratio line comes from
// alternating pairs of the two (bench/PairedRatio.h).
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

BENCHMARK(BM_Plain)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_HookedEmptySlot)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string plain = kPath, hooked = kPath;
    const bench::Ratio r = bench::MeasureRatio(
        [&] {
            NormalisePlain(plain);
            benchmark::DoNotOptimize(plain.data());
            plain[6] = '\\';
        },
        [&] {
            NormaliseHooked(hooked);
            benchmark::DoNotOptimize(hooked.data());
            hooked[6] = '\\';
        });
    bench::PrintRatio("hook_prologue", "hooked/plain time", "the body without the prologue", r, "within 1.05");
    return 0;
}
