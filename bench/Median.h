#pragma once
// The median of a benchmark's per-run times: what the ratio programs compare, so that one slow
// run on a busy machine does not move the result.
#include <algorithm>
#include <vector>

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
