// A short MP3 followed by a gigabyte of zeros: its length comes from a walk
// over its frames inside OPEN, which must neither read the whole file nor
// hold the window.

#include <gtest/gtest.h>

#include <thread>

#include "ChildProcess.h"
#include "GoodMedia.h"
#include "ProbeSession.h"
#include "TempFolder.h"
#include "TimeScale.h"

namespace zorvel::reliability {
namespace {

using std::chrono::seconds;

constexpr long long kMiB = 1 << 20;

TEST(HugeFile, TwoSecondsOfSoundThenAGigabyteOfZerosOpenWithinTheBoundAndPlay) {
    testing::TempFolder temp("zorvel-huge-file");
    const auto files = MakeSoundThenZeros(temp.Path());
    ProbeSession probe;
    // The first open of a process loads plugins: not the file's cost.
    const auto alone = probe.Request({"device-open", files.sound.string()}, Scaled(seconds(20)));
    ASSERT_TRUE(alone);

    const auto open = probe.Request({"device-open", files.withZeros.string()}, Scaled(seconds(20)));
    ASSERT_TRUE(open);
    ASSERT_EQ(open->Get("outcome"), "ok") << open->Get("text");
    // The frame walk samples a file this big within 16 MiB; GStreamer itself reads
    // little.
    EXPECT_LE(Number(*open, "readBytes"), 32 * kMiB)
        << Number(*open, "readBytes") / kMiB << " MiB read by the open";
    // Generous: only a freeze breaks it.
    EXPECT_LE(Number(*open, "openMs"), Scaled(seconds(2)).count());
    // The zeros are no sound.
    EXPECT_EQ(open->Get("length"), alone->Get("length"));

    const auto play = probe.Request({"device-play"}, Scaled(seconds(10)));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->Get("lastError"), "");
    const auto heard = probe.Request({"core-listen", "600"}, Scaled(seconds(10)));
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->Get("mode"), "Playing");
    EXPECT_NEAR(std::stod(heard->Get("frequency")), 300.0, 25.0)
        << heard->Get("heardSamples") << " frames heard";
}

// 3 s of sound, then 64 MiB of free-format frame headers that send a parser
// searching past each: the walk inside OPEN still takes it all in a moment,
// and nothing of the open runs on once it has answered.
TEST(HugeFile, SoundThenFreeFormatHeadersOpensPromptlyAndLeavesNothingRunning) {
    testing::TempFolder temp("zorvel-free-format-headers");
    const auto file = MakeSoundThenFreeFormatHeaders(temp.Path(), 64 * kMiB);
    ProbeSession probe;
    // The first open of a process loads plugins: not the file's cost.
    const auto warm = probe.Request({"device-open", file.string()}, Scaled(seconds(20)));
    ASSERT_TRUE(warm);

    const auto open = probe.Request({"device-open", file.string()}, Scaled(seconds(20)));
    ASSERT_TRUE(open);
    ASSERT_EQ(open->Get("outcome"), "ok") << open->Get("text");
    EXPECT_LE(Number(*open, "openMs"), Scaled(seconds(2)).count());
    // The sound in front, give or take a frame (26 ms) and the encoder's delay.
    const long long length = Number(*open, "length");
    EXPECT_GE(length, kSoundBeforeHeadersMs - 30);
    EXPECT_LE(length, kSoundBeforeHeadersMs + 80);

    const pid_t pid = probe.Process().Pid();
    const double before = testing::CpuSecondsSoFar(pid);
    std::this_thread::sleep_for(seconds(2));
    const double used = testing::CpuSecondsSoFar(pid) - before;
    EXPECT_LT(used, 0.05 * 2) << used << " s of CPU in the 2 s after OPEN answered";
}

}  // namespace
}  // namespace zorvel::reliability
