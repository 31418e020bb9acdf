/*
 * Checks the conversions between nanoseconds and milliseconds at their edges: the half
 * millisecond, negative input and the top of the 32-bit range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "MediaTime.h"

namespace zorvel {
namespace {

TEST(MediaTimeTest, NanosecondsRoundToTheNearestMillisecondAndClampToInt32) {
    struct Case {
        std::int64_t ns;
        std::int32_t ms;
    };
    // Held in 64 bits so that the products below, about 2.1e15, do not overflow int.
    constexpr std::int64_t kMaxMs = std::numeric_limits<std::int32_t>::max();
    // Truncating 59,999,998,000 ns would give 59,999 ms, where rounding gives 60,000;
    // 59,999,499,999 lies just under the half and stays at 59,999.
    const Case cases[] = {
        {0, 0},
        {-5'000'000, 0},
        {499'999, 0},
        {500'000, 1},
        {59'999'998'000, 60'000},  // where an MP3 ends
        {59'999'499'999, 59'999},
        {kMaxMs * 1'000'000, std::numeric_limits<std::int32_t>::max()},
        {(kMaxMs + 1) * 1'000'000, std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NanosecondsToMs(c.ns), c.ms) << c.ns;
    }
}

TEST(MediaTimeTest, MillisecondsBecomeNanosecondsAndNegativeMeansTheStart) {
    EXPECT_EQ(MsToNanoseconds(1500), 1'500'000'000);
    EXPECT_EQ(MsToNanoseconds(-1), 0);
    // The largest input gives about 2.1e15 ns, well inside 64 bits, so this direction needs no
    // upper clamp.
    EXPECT_EQ(MsToNanoseconds(std::numeric_limits<std::int32_t>::max()),
              std::int64_t{std::numeric_limits<std::int32_t>::max()} * 1'000'000);
}

}  // namespace
}  // namespace zorvel
