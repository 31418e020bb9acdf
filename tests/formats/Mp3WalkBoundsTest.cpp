// The walk runs inside OPEN, which answers within its bound: a file made to be
// slow walks in time, and a walk its caller gives up on stops at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <stop_token>
#include <thread>

#include "FileParts.h"
#include "Mp3Duration.h"
#include "Sanitized.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr Mp3WalkLimits kEveryFrame{std::numeric_limits<std::uint64_t>::max(), 0};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 3 s of CBR sound with no length header (lame -t), then free-format headers
// (FreeFormatHeaderCycle) up to `bytes`, then a hole of `holeBytes`.
std::string SoundThenFreeFormatHeaders(const std::string& name, std::uint64_t bytes,
                                       std::uint64_t holeBytes = 0) {
    const std::string sound = TestMedia({MediaKind::CbrMp3NoHeader, 3});
    FileParts file(TestFolder() + "/" + name);
    file.Copy(sound).FreeFormatHeaders(bytes - std::filesystem::file_size(sound));
    if (holeBytes > 0) {
        file.Hole(holeBytes);
    }
    return file.Finish();
}

// OPEN answers within 2 s on this file (the walk alone took 24 s); the walk,
// part of OPEN, takes half of that at most, three quarters in a sanitizer
// build, whose code runs slower.
TEST(Mp3WalkBoundsTest, AFileStrewnWithFreeFormatHeadersWalksInTime) {
    constexpr double kBoundMs = kSanitized ? 1500 : 1000;
    const std::string path = SoundThenFreeFormatHeaders("free-format-headers.mp3", 64 * kMiB);
    const auto start = Clock::now();
    const std::optional<std::int64_t> ns = Mp3DurationFromFrames(path);
    const double ms = MsSince(start);
    std::filesystem::remove(path);
    std::printf("64 MiB strewn with free-format headers walked in %.0f ms\n", ms);
    EXPECT_LT(ms, kBoundMs);
    // Within a frame of the sound's (and 1 ms of rounding): the first header
    // follows the sound in step, and the parser hands it on as a frame.
    const double soundMs = DecodedMilliseconds(TestMedia({MediaKind::CbrMp3NoHeader, 3}));
    ASSERT_TRUE(ns.has_value());
    EXPECT_NEAR(static_cast<double>(*ns) / 1e6, soundMs, 1152 * 1000.0 / 44100 + 1);
}

// A walk asked to stop ends within a few milliseconds, with no length: here
// through free-format headers and a hole of 16 GiB, walked whole (seconds of
// reading), asked to stop while it runs.
TEST(Mp3WalkBoundsTest, AWalkAskedToStopEndsAtOnce) {
    const std::string path =
        SoundThenFreeFormatHeaders("headers-then-hole.mp3", 32 * kMiB, 16 * kGiB);
    std::stop_source stop;
    std::optional<std::int64_t> ns;
    std::atomic<bool> ended{false};
    Clock::time_point endedAt;
    std::thread walker([&] {
        ns = Mp3DurationFromFrames(path, kEveryFrame, stop.get_token());
        endedAt = Clock::now();
        ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kSanitized ? 400 : 200));
    const bool endedBefore = ended;
    const auto askedAt = Clock::now();
    stop.request_stop();
    walker.join();
    std::filesystem::remove(path);
    ASSERT_FALSE(endedBefore) << "the walk ended before it was asked to stop";
    const double ms = std::chrono::duration<double, std::milli>(endedAt - askedAt).count();
    std::printf("the walk ended %.2f ms after it was asked to stop\n", ms);
    EXPECT_LT(ms, 100);
    EXPECT_FALSE(ns.has_value());
}

// Asked to stop before it starts, a walk reads next to nothing, whole or
// sampled.
TEST(Mp3WalkBoundsTest, AWalkAskedToStopBeforeItStartsReadsNothing) {
    const std::string path = SoundThenFreeFormatHeaders("headers-then-1-gib.mp3", 16 * kMiB, kGiB);
    std::stop_source stop;
    stop.request_stop();
    for (const Mp3WalkLimits limits : {kEveryFrame, Mp3WalkLimits{}}) {
        const std::uint64_t before = BytesReadByThisProcess();
        EXPECT_FALSE(Mp3DurationFromFrames(path, limits, stop.get_token()).has_value());
        EXPECT_LT(BytesReadByThisProcess() - before, 64 * 1024) << limits.whole;
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace zorvel::testing
