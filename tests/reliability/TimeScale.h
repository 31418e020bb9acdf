#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

namespace zorvel::reliability {

// How much longer than normal a bound may be: ZORVEL_TIME_SCALE, for runs
// under a slow tool such as valgrind; 1 otherwise.
inline int TimeScale() {
    const char* scale = std::getenv("ZORVEL_TIME_SCALE");
    const int value = scale == nullptr ? 1 : std::atoi(scale);
    return value > 0 ? value : 1;
}

inline std::chrono::milliseconds Scaled(std::chrono::milliseconds bound) {
    return bound * TimeScale();
}

}  // namespace zorvel::reliability
