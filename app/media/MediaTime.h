#pragma once

// The device's position unit is the millisecond; GStreamer counts nanoseconds.

#include <cstdint>
#include <limits>

namespace zorvel {

// Nearest millisecond (59 999.998 ms is 60 000), clamped into int32.
inline std::int32_t NanosecondsToMs(std::int64_t ns) {
    if (ns <= 0) {
        return 0;
    }
    const std::int64_t ms = ns / 1'000'000 + (ns % 1'000'000 >= 500'000 ? 1 : 0);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(ms > kMax ? kMax : ms);
}

inline std::int64_t MsToNanoseconds(std::int32_t ms) {
    return static_cast<std::int64_t>(ms < 0 ? 0 : ms) * 1'000'000;
}

}  // namespace zorvel
