// PLAY after the device stood, over and over, through a private sound server:
// every PLAY and every resume must sound at once and where the device stood,
// and every PAUSE must silence it. A fault of one PLAY in a hundred shows up
// in a run of each kind's few score PLAYs most of the time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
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

using std::chrono::milliseconds;
using Clock = MonitorCapture::Clock;

constexpr int kCycles = 30;
constexpr int kSeconds = 6;
// Generous beside what the bench measures and asks (30 ms), so a loaded
// machine does not fail it; a stand's delay is the stand itself, 150 ms and
// more here.
constexpr milliseconds kPrompt{100};
constexpr milliseconds kSilencedWithin{100};
// The tone is judged in 50 ms from 20 ms after the first sound, and only
// where those stay clear of a change of tone (MP3's delay is 25 ms).
constexpr int kToneFromMs = 20;
constexpr int kToneClearMs = 110;

class PlayAfterStandTest : public ::testing::TestWithParam<MediaKind> {
protected:
    void SetUp() override { ASSERT_TRUE(monitor.Recording()); }

    int Between(int least, int most) { return std::uniform_int_distribution(least, most)(random_); }
    static void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

    // Runs `start` (PLAY, or PAUSE to resume) with the device standing at
    // `position`, and judges what is heard.
    void ExpectToSoundAt(std::int32_t position, const std::function<void()>& start) {
        const Clock::time_point from = Clock::now();
        start();
        ASSERT_EQ(player.Mode(), MediaMode::Playing) << player.LastError();
        const std::optional<milliseconds> first = monitor.FirstSoundAfter(from, milliseconds(1500));
        ASSERT_TRUE(first.has_value()) << "no sound at all";
        EXPECT_LE(first->count(), kPrompt.count()) << "the first sound came late";
        const int heardFrom = position + kToneFromMs;
        if (heardFrom % 1000 < 1000 - kToneClearMs) {
            const std::vector<std::int16_t> heard =
                monitor.HeardFrom(from + *first + milliseconds(kToneFromMs), 0.05);
            EXPECT_EQ(DominantFrequency(heard, 0, kCaptureRate / 20), ToneAt(heardFrom / 1000))
                << "heard from elsewhere than " << position << " ms";
        }
    }

    void ExpectPauseToSilence() {
        const Clock::time_point from = Clock::now();
        player.Pause();
        ASSERT_EQ(player.Mode(), MediaMode::Paused) << player.LastError();
        const std::optional<milliseconds> last = monitor.LastSoundAfter(from, milliseconds(300));
        EXPECT_LE(last.value_or(milliseconds(0)).count(), kSilencedWithin.count())
            << "sound went on after PAUSE";
    }

    PrivatePulse server{"stand"};
    const EnvironmentOverride serverForTheDesktop{"PULSE_SERVER", server.Address()};
    MonitorCapture monitor{server};
    TMediaPlayer player;  // the desktop's output

private:
    std::mt19937 random_{static_cast<unsigned>(GetParam()) + 1};
};

TEST_P(PlayAfterStandTest, EveryPlayAndResumeSoundsAtOnceWhereTheDeviceStood) {
    const std::string path = TestMedia({.kind = GetParam(), .seconds = kSeconds});
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        player.SetFileName(path);
        ASSERT_NO_THROW(player.Open());
        Sleep(Between(150, 600));
        {
            SCOPED_TRACE("PLAY after OPEN");
            ExpectToSoundAt(0, [&] { player.Play(); });
        }
        Sleep(Between(150, 1100));
        ExpectPauseToSilence();
        const std::int32_t pausedAt = player.Position();
        Sleep(Between(150, 600));
        {
            SCOPED_TRACE("resume at " + std::to_string(pausedAt) + " ms");
            ExpectToSoundAt(pausedAt, [&] { player.Pause(); });
        }
        Sleep(150);
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlayAfterStandTest,
                         ::testing::Values(MediaKind::Wav, MediaKind::CbrMp3, MediaKind::AviMpeg4,
                                           MediaKind::SunAu),
                         KindTestName);

}  // namespace
}  // namespace zorvel::testing
