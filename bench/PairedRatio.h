#pragma once
// The benchmarks' one method for a ratio that holds still on a shared machine. The reference (A)
// and the measured side (B) alternate in pairs, A B and then B A, so that a change in the
// machine's speed falls on both sides alike; each pair gives one ratio B / A, and the result is
// the median of the pair ratios with their interquartile range. The process pins itself to one
// core where the machine allows, and pairs are added until the range is narrow (by default within
// 5 % of the median) or the time budget ends. Every ratio line carries the word "ratio", the
// reference's name and the goal.
//
// One process's figure still depends on where it landed (its core, the addresses its code and
// data got); bench/run.sh runs every benchmark in several fresh processes and reports the median
// of their medians.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace bench {

struct RatioOptions {
    double budgetSeconds = 20;   // stop adding pairs after this long
    double targetSpread = 0.05;  // stop once (Q3 - Q1) / median is this narrow
    int minPairs = 20;
    int maxPairs = 400;
    double sampleSeconds = 0.02;  // each side's sample runs its work this long at least
    // Pinned to the current core; off for work that runs on threads of its own (a client with
    // receive and send threads), which one core would serialise. BENCH_PIN=0 or 1 in the
    // environment overrides it for every ratio.
    bool pinToOneCore = true;
};

struct Ratio {
    double median = 0, q1 = 0, q3 = 0;
    int pairs = 0;
    double Spread() const { return median > 0 ? (q3 - q1) / median : 0; }
};

// Runs on the core it is on now, so both sides see the same cache and clock.
inline void PinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

namespace detail {

inline double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double pos = q * double(v.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

inline Ratio Summarise(const std::vector<double>& ratios) {
    Ratio r;
    if (ratios.empty()) return r;
    r.median = Quantile(ratios, 0.5);
    r.q1 = Quantile(ratios, 0.25);
    r.q3 = Quantile(ratios, 0.75);
    r.pairs = static_cast<int>(ratios.size());
    return r;
}

}  // namespace detail

// Sides that time themselves: each call runs one whole sample and returns its seconds (a server
// exchange, a load of many bundles).
inline Ratio MeasureRatioOfRuns(const std::function<double()>& reference, const std::function<double()>& measured,
                                RatioOptions o = {}) {
    if (const char* pin = std::getenv("BENCH_PIN"); pin && *pin) o.pinToOneCore = std::string_view(pin) != "0";
    if (o.pinToOneCore) PinToOneCore();
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(o.budgetSeconds);
    std::vector<double> ratios;
    reference();  // warm both sides up
    measured();
    while (static_cast<int>(ratios.size()) < o.maxPairs) {
        double a, b;
        if (ratios.size() % 2 == 0) {
            a = reference();
            b = measured();
        } else {
            b = measured();
            a = reference();
        }
        if (a > 0) ratios.push_back(b / a);
        const bool enough = static_cast<int>(ratios.size()) >= o.minPairs;
        if (enough && (detail::Summarise(ratios).Spread() <= o.targetSpread || Clock::now() > end)) break;
        if (Clock::now() > end + std::chrono::duration<double>(o.budgetSeconds)) break;
    }
    return detail::Summarise(ratios);
}

namespace detail {

// The one timing loop of both sides: a single copy of its code, aligned to a cache line, so where
// the linker places a loop never differs between the reference and the measured side.
[[gnu::noinline, gnu::aligned(64)]] inline double TimeUnits(const std::function<void()>& f, long n) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (long i = 0; i < n; ++i) f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace detail

// Sides that do one unit of work per call: a sample repeats the unit for sampleSeconds (the count
// is found once, from the slower side, and used for both). Nanosecond-sized units are measured
// best as plain functions of one shape (`&Unit`), which std::function calls through one invoker:
// then only the units' own code differs between the sides.
inline Ratio MeasureRatio(const std::function<void()>& reference, const std::function<void()>& measured,
                          RatioOptions o = {}) {
    long units = 1;
    while (std::max(detail::TimeUnits(reference, units), detail::TimeUnits(measured, units)) < o.sampleSeconds &&
           units < (1L << 40))
        units *= 2;
    return MeasureRatioOfRuns([&] { return detail::TimeUnits(reference, units); },
                              [&] { return detail::TimeUnits(measured, units); }, o);
}

// "program: what ratio = 1.07 vs reference (IQR 1.05..1.09 over 24 pairs; goal ...)".
inline void PrintRatio(const char* program, const char* what, const char* referenceName, const Ratio& r,
                       const char* goal) {
    std::printf("%s: %s ratio = %.3f vs %s (IQR %.3f..%.3f over %d pairs; goal %s)\n", program, what, r.median,
                referenceName, r.q1, r.q3, r.pairs, goal);
    std::fflush(stdout);
}

}  // namespace bench
