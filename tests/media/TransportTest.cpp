#include <gst/gst.h>

#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

// Pause, stop, seek and close on a WAV, judged by what is rendered.
class TransportTest : public PlayerFixture {
protected:
    void SetUp() override { OpenFile(Media(MediaKind::Wav, 4)); }

    // Plays from where the device stands for about `ms` of sound.
    void PlayFor(int ms) {
        player.Play();
        ASSERT_TRUE(capture.WaitForFrames(
            capture.Frames() + static_cast<std::size_t>(ms) * kCaptureRate / 1000,
            std::chrono::seconds(5)));
    }
};

TEST_F(TransportTest, PauseTogglesAndTheSoundGoesOnWhereItPaused) {
    PlayFor(500);
    player.Pause();
    EXPECT_EQ(player.Mode(), MediaMode::Paused);
    const std::int32_t pausedAt = player.Position();
    ASSERT_LT(pausedAt, 950);
    const std::size_t framesAtPause = capture.Frames();
    Sleep(250);
    EXPECT_EQ(capture.Frames(), framesAtPause) << "a paused device renders nothing";
    EXPECT_EQ(player.Position(), pausedAt);

    player.Pause();  // resumes
    EXPECT_EQ(player.Mode(), MediaMode::Playing);
    // The sound goes on from where it paused: what was rendered before and
    // after the pause is the file from its start, nothing lost or repeated.
    const std::vector<std::int16_t> heard = Hear(1.2);
    EXPECT_NEAR(ToneChangeAt(heard, 0, ToneAt(0), ToneAt(1)), 1.0, 0.003);
}

TEST_F(TransportTest, PauseOnAStoppedDeviceDoesNothing) {
    player.Pause();
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    Sleep(100);
    EXPECT_EQ(capture.Frames(), 0u);
}

// Standing still before PLAY (short or long) must neither lose the position
// nor delay the sound: what is rendered from the seek on, across the stop,
// is the file from there.
TEST_F(TransportTest, StopKeepsThePositionAndPlayGoesOnFromThere) {
    for (const int standMs : {0, 200}) {
        SCOPED_TRACE(standMs);
        player.Seek(800);
        capture.Clear();
        PlayFor(400);
        player.Stop();
        EXPECT_EQ(player.Mode(), MediaMode::Stopped);
        const std::int32_t stoppedAt = player.Position();
        EXPECT_GE(stoppedAt, 1150);
        ASSERT_LE(stoppedAt, 1800);
        const std::size_t framesAtStop = capture.Frames();
        Sleep(standMs + 50);
        EXPECT_EQ(capture.Frames(), framesAtStop);
        EXPECT_EQ(player.Position(), stoppedAt);

        player.Play();
        const std::vector<std::int16_t> heard = Hear(1.5);
        const std::size_t inSecondOne = kCaptureRate / 2;  // 1.3 s into the file
        EXPECT_NEAR(0.5 + ToneChangeAt(heard, inSecondOne, ToneAt(1), ToneAt(2)), 1.2, 0.003);
        player.Stop();
    }
}

TEST_F(TransportTest, SeekWhileStoppedOrPausedWaitsAndKeepsTheMode) {
    player.Seek(2500);
    EXPECT_EQ(player.Position(), 2500);
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    PlayFor(200);
    player.Pause();
    player.Seek(1100);
    EXPECT_EQ(player.Position(), 1100);
    EXPECT_EQ(player.Mode(), MediaMode::Paused);
    capture.Clear();
    player.Pause();
    EXPECT_EQ(ToneAround(Hear(0.3), 0.1), ToneAt(1));
}

TEST_F(TransportTest, SeekIsClampedIntoTheFile) {
    player.Seek(-500);
    EXPECT_EQ(player.Position(), 0);
    player.Seek(player.Length() + 10'000);
    EXPECT_EQ(player.Position(), player.Length());
}

// A seek to the end while stopped posts no end of stream; the device still
// stands at its length, and PLAY rewinds.
TEST_F(TransportTest, SeekToTheLengthThenPlayRewinds) {
    player.Seek(player.Length());
    EXPECT_EQ(player.Position(), player.Length());
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    player.Play();
    EXPECT_EQ(ToneAround(Hear(0.3), 0.15), ToneAt(0));
}

// The end of the stream posted while nobody reads the bus is taken before the
// next operation: the device counts as stopped at its end, so the seek that
// follows leaves it stopped, and PLAY then goes on from there.
TEST_F(TransportTest, AnEndReachedBetweenCallsIsNotLost) {
    player.Seek(player.Length() - 300);
    player.Play();
    Sleep(800);
    player.Seek(1500);
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    EXPECT_EQ(player.Position(), 1500);
    capture.Clear();
    player.Play();
    EXPECT_EQ(ToneAround(Hear(0.3), 0.2), ToneAt(1));
}

TEST_F(TransportTest, CloseSilencesAndReleasesTheOutput) {
    PlayFor(300);
    EXPECT_EQ(capture.LiveSinks(), 1);
    player.Close();
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(capture.LiveSinks(), 0);
    const std::size_t framesAtClose = capture.Frames();
    Sleep(150);
    EXPECT_EQ(capture.Frames(), framesAtClose);
    player.Close();  // closing a closed device is harmless
}

TEST_F(TransportTest, OpenClosesThePlayingFileAndStandsStoppedAtTheStart) {
    PlayFor(300);
    OpenFile(Media(MediaKind::VbrMp3Xing, 3));
    EXPECT_EQ(capture.LiveSinks(), 1);
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    EXPECT_EQ(player.Position(), 0);
    const std::size_t framesAtOpen = capture.Frames();
    Sleep(150);
    EXPECT_EQ(capture.Frames(), framesAtOpen);
}

TEST(TMediaPlayerTest, DestroyingThePlayerReleasesEverything) {
    CaptureSink capture;
    {
        TMediaPlayer player(capture.Factory());
        player.SetFileName(TestMedia({MediaKind::Wav, 2}));
        player.Open();
        player.Play();
        ASSERT_TRUE(capture.WaitForFrames(kCaptureRate / 10, std::chrono::seconds(5)));
    }
    EXPECT_EQ(capture.LiveSinks(), 0);
}

}  // namespace
}  // namespace zorvel::testing

namespace zorvel::testing {
namespace {

// An output that fails after a few buffers, as a broken device would.
GstElement* FailingOutput() {
    return gst_parse_bin_from_description("identity error-after=10 ! fakesink sync=true", TRUE,
                                          nullptr);
}

TEST(StreamErrorTest, AnErrorWhilePlayingStopsTheDeviceAndIsRecordedNotRaised) {
    TMediaPlayer player(FailingOutput);
    player.SetFileName(TestMedia({MediaKind::Wav, 3}));
    player.Open();
    player.Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (player.Mode() == MediaMode::Playing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    EXPECT_FALSE(player.LastError().empty());
    EXPECT_NO_THROW(player.Position());
    EXPECT_NO_THROW(player.Seek(1000));
    EXPECT_NO_THROW(player.Play());
    EXPECT_NO_THROW(player.Stop());
}

// A resume the pipeline refuses (its change to PLAYING fails) plays afresh as
// PLAY would; when that is refused too, the failure is recorded, not raised,
// and the device stands stopped.
TEST(RefusedResumeTest, IsRecordedAndLeavesTheDeviceStopped) {
    GstElement* output = nullptr;  // held by the player's pipeline while it is open
    TMediaPlayer player([&output] {
        output = gst_element_factory_make("fakesink", nullptr);
        g_object_set(output, "sync", TRUE, nullptr);
        return output;
    });
    player.SetFileName(TestMedia({.kind = MediaKind::Wav, .seconds = 3}));
    player.Open();
    player.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    player.Pause();
    ASSERT_EQ(player.Mode(), MediaMode::Paused);
    gst_util_set_object_arg(G_OBJECT(output), "state-error", "paused-to-playing");
    EXPECT_NO_THROW(player.Pause());
    EXPECT_NE(player.LastError(), "");
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    EXPECT_NO_THROW(player.Length()) << "the device was closed";
}

}  // namespace
}  // namespace zorvel::testing

namespace zorvel::testing {
namespace {

// A call that waits serves the window's events, and a position tick (or the
// desktop's player controls) may ask the device meanwhile: what it asks then
// is answered as last known, and the call that waits keeps the bus.
TEST(NestedCallTest, ThePositionAndModeAskedWhileACallWaitsLeaveThatCallWhole) {
    // Each buffer takes 300 ms through the output, so a preroll outlasts the
    // moment a call starts to serve the window.
    TMediaPlayer player([] {
        return gst_parse_bin_from_description("identity sleep-time=300000 ! fakesink", TRUE,
                                              nullptr);
    });
    int asked = 0;
    // As a busy window would: it keeps asking for a while each time, so that
    // the preroll ends while it asks.
    player.SetWhileWaiting([&] {
        EXPECT_TRUE(player.InCall());
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
        while (std::chrono::steady_clock::now() < until) {
            ++asked;
            player.Mode();
            player.Position();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    player.SetFileName(TestMedia({MediaKind::Wav, 3}));
    player.Open();
    const auto started = std::chrono::steady_clock::now();
    player.Seek(1500);  // paused: waits for a new preroll
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GT(asked, 0) << "the seek never served the window";
    EXPECT_EQ(player.LastError(), "");
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_FALSE(player.InCall());
}

}  // namespace
}  // namespace zorvel::testing
