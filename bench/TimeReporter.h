#pragma once
// The console reporter of the benchmarks that print ratios: it also keeps each benchmark's real
// time per iteration by its registered name (the median when runs are repeated), so main can
// compare a measurement with its reference after the run.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_type == Run::RT_Iteration && run.iterations <= 0) continue;
            times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    // The time of `name`, or 0 when it did not run.
    double Time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};
