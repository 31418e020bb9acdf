// The device through the desktop's own output, a private sound server whose
// null sink is taken in small steps, as a sound card takes it.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Environment.h"
#include "MonitorCapture.h"
#include "PlayerFixture.h"
#include "PrivatePulse.h"
#include "TMediaPlayer.h"
#include "TestMedia.h"
#include "ToneAnalysis.h"

namespace zorvel::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class DesktopOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(monitor.Recording()); }

    // Reads the position every 50 ms for `span` while it plays: it must
    // move on at every read, and keep with the time gone by since `from`.
    void ExpectThePositionToFollow(std::int32_t from, milliseconds span) {
        const auto start = Clock::now();
        std::int32_t last = player.Position();
        while (Clock::now() - start < span) {
            std::this_thread::sleep_for(milliseconds(50));
            const std::int32_t position = player.Position();
            const auto gone = static_cast<std::int32_t>(
                std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
            EXPECT_GT(position, last) << "the position stood still at " << position;
            EXPECT_NEAR(position, from + gone, 150) << gone << " ms after the start";
            last = position;
        }
    }

    PrivatePulse server{"desktop"};
    const EnvironmentOverride serverForTheDesktop{"PULSE_SERVER", server.Address()};
    MonitorCapture monitor{server};
    TMediaPlayer player;  // the desktop's output
};

TEST_F(DesktopOutputTest, ThePositionFollowsWhatTheServerPlaysAlsoAfterASeek) {
    player.SetFileName(TestMedia({MediaKind::Wav, 8}));
    player.Open();
    player.Play();
    ASSERT_EQ(player.Mode(), MediaMode::Playing) << player.LastError();
    ExpectThePositionToFollow(0, milliseconds(2500));
    player.Seek(5000);
    ExpectThePositionToFollow(5000, milliseconds(2000));
}

// A file whose format changes in mid-stream (a chained Ogg's second part at
// another rate and channels, an MP3 whose rate changes) plays whole through a
// sound server, which drops what it holds when its stream changes format.
class FormatChangeTest : public DesktopOutputTest,
                         public ::testing::WithParamInterface<MediaKind> {};

TEST_P(FormatChangeTest, PlaysWholeThroughTheServer) {
    const std::string path = TestMedia({.kind = GetParam(), .seconds = 4});
    player.SetFileName(path);
    player.Open();
    const Clock::time_point started = Clock::now();
    player.Play();
    const std::optional<milliseconds> first = monitor.FirstSoundAfter(started, milliseconds(1000));
    ASSERT_TRUE(first.has_value());
    const std::optional<milliseconds> last = monitor.LastSoundAfter(started, milliseconds(6000));
    ASSERT_TRUE(last.has_value());
    // The sound lasts as long as its decoded samples (the two parts' MP3
    // delay and padding are heard as quiet, so the span is a little short).
    EXPECT_NEAR(static_cast<double>((*last - *first).count()), DecodedMilliseconds(path), 80);
    const std::vector<std::int16_t> heard = monitor.HeardFrom(started + *first, 4.0);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(DominantFrequency(heard, static_cast<std::size_t>((s + 0.6) * kCaptureRate),
                                    kCaptureRate / 20),
                  ToneAt(s))
            << "second " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FormatChangeTest,
                         ::testing::Values(MediaKind::OggChained, MediaKind::Mp3RateChange),
                         KindTestName);

}  // namespace
}  // namespace zorvel::testing
