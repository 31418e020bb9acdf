#pragma once

// Figures for the benchmark's report: medians of repeated timings.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace zorvel::bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

inline void Heading(const char* title) {
    std::printf("\n== %s\n", title);
}

}  // namespace zorvel::bench
