// Two MP3s joined, the first with an Info frame: GStreamer states only the
// first part's length, and the file plays on past it. PAUSE and PLAY there
// must go on from where it paused, as anywhere else.

#include <gtest/gtest.h>

#include "GoodMedia.h"
#include "ProbeSession.h"
#include "TempFolder.h"
#include "TestMedia.h"
#include "TimeScale.h"

namespace zorvel::reliability {
namespace {

using std::chrono::seconds;

constexpr double kToneSlack = 25.0;

TEST(JoinedMp3, PlayAfterPausePastTheStatedLengthGoesOnFromThePausedPosition) {
    testing::TempFolder temp("zorvel-joined-mp3");
    const auto file = MakeJoinedMp3(temp.Path());
    ProbeSession probe;
    const auto open = probe.Request({"device-open", file.string()}, Scaled(seconds(20)));
    ASSERT_TRUE(open);
    ASSERT_EQ(open->Get("outcome"), "ok") << open->Get("text");
    std::printf("stated length %s ms; the sound lasts 8 s\n", open->Get("length").c_str());
    ASSERT_TRUE(probe.Request({"device-play"}, Scaled(seconds(10))));

    // Past the stated length, into the second part's third second (4.0 to
    // 4.4 s of the file).
    ASSERT_TRUE(probe.Request({"wait", "4000"}, Scaled(seconds(10))));
    const auto before = probe.Request({"core-listen", "400"}, Scaled(seconds(10)));
    ASSERT_TRUE(before);
    ASSERT_EQ(before->Get("mode"), "Playing");
    const int playing = testing::ToneAt(2);
    ASSERT_NEAR(std::stod(before->Get("frequency")), playing, kToneSlack);
    ASSERT_TRUE(probe.Request({"device-pause"}, Scaled(seconds(10))));
    ASSERT_TRUE(probe.Request({"core-listen", "300"}, Scaled(seconds(10))));

    const auto play = probe.Request({"device-play"}, Scaled(seconds(10)));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->Get("mode"), "Playing");
    const auto after = probe.Request({"core-listen", "500"}, Scaled(seconds(10)));
    ASSERT_TRUE(after);
    const double hz = std::stod(after->Get("frequency"));
    // From the paused position: the second part's third or fourth second. A
    // restart would sound the file's first second, 300 Hz.
    EXPECT_TRUE(std::abs(hz - playing) < kToneSlack ||
                std::abs(hz - testing::ToneAt(3)) < kToneSlack)
        << "after PAUSE and PLAY the file sounded at " << hz << " Hz where " << playing
        << " Hz was playing when it paused (300 Hz: from the start)";
}

}  // namespace
}  // namespace zorvel::reliability
