// A sound server that stops answering (SIGSTOP) while a file plays through
// the desktop's default output: the device's calls still return within their
// bound, EXIT still ends the program, and once the server answers again the
// next OPEN plays. The server is the test's own; the device runs in a probe
// child, so a call that blocks is counted, not suffered.

#include <gtest/gtest.h>

#include <cstdlib>

#include "PrivatePulse.h"
#include "ProbeSession.h"
#include "TempFolder.h"
#include "TestMedia.h"
#include "TimeScale.h"

namespace zorvel::reliability {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kNoResponse = "The media device did not respond within 5 s.";
// The device's bound for a call, and a little for the probe's own work.
const auto kCallBound = Scaled(milliseconds(5500));

// A pipeline that will not stop is left behind on purpose, never touched
// again; its memory goes with the process. A sanitizer build's leak check at
// the probe's exit would count it.
std::string NoLeakCheck() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(options ? options + std::string(":") : "") +
           "detect_leaks=0";
}

class StalledSoundServer : public ::testing::Test {
protected:
    // Opens and plays the file through the server, and checks that the
    // server takes the sound: the position moves on.
    void PlayThroughTheServer() {
        const auto open = probe.Request({"device-open", file}, Scaled(seconds(20)));
        ASSERT_TRUE(open);
        ASSERT_EQ(open->Get("outcome"), "ok") << open->Get("text");
        const auto play = probe.Request({"device-play"}, Scaled(seconds(10)));
        ASSERT_TRUE(play);
        ASSERT_EQ(play->Get("mode"), "Playing") << play->Get("lastError");
        // The first sound through a new stream may take a moment.
        long long position = 0;
        for (int i = 0; i < 30 && position < 250; ++i) {
            ASSERT_TRUE(probe.Request({"wait", "100"}, Scaled(seconds(10))));
            const auto state = probe.Request({"device-state"}, Scaled(seconds(10)));
            ASSERT_TRUE(state);
            position = Number(*state, "position");
        }
        ASSERT_GE(position, 250) << "the position did not move on";
        ASSERT_EQ(server.PlayingStreams(), 1) << "the sound does not go through the test's server";
    }

    testing::PrivatePulse server;
    testing::TempFolder temp{"zorvel-stalled-server"};
    std::string file = testing::MakeMedia({testing::MediaKind::Wav, 30}, temp.Path().string());
    ProbeSession probe{{"--default-output"}, {"PULSE_SERVER=" + server.Address(), NoLeakCheck()}};
};

TEST_F(StalledSoundServer, StopFailsWithinItsBoundAndTheNextOpenPlaysOnceTheServerIsBack) {
    ASSERT_NO_FATAL_FAILURE(PlayThroughTheServer());
    {
        testing::FrozenPulse frozen(server);
        const auto stop = probe.Request({"device-stop"}, kCallBound + Scaled(seconds(1)));
        ASSERT_TRUE(stop) << "STOP held the device while the server stood stopped";
        EXPECT_LE(Number(*stop, "callMs"), kCallBound.count());
        EXPECT_EQ(stop->Get("raised"), kNoResponse);
        // The device counts as closed, and asking it costs nothing.
        EXPECT_EQ(stop->Get("mode"), "NotOpen");
        EXPECT_LE(Number(*stop, "positionMs"), 100);
        const auto close = probe.Request({"device-close"}, Scaled(seconds(2)));
        ASSERT_TRUE(close) << "CLOSE held the device while the server stood stopped";
        EXPECT_LE(Number(*close, "callMs"), 500);
    }
    ASSERT_NO_FATAL_FAILURE(PlayThroughTheServer()) << "after the server answered again";
}

// PLAY after a seek waits for the server, which stands stopped: that wait
// too runs out within the bound, is told as such, and closes the device.
TEST_F(StalledSoundServer,
       PlayAfterASeekFailsWithinItsBoundAndTheNextOpenPlaysOnceTheServerIsBack) {
    const auto open = probe.Request({"device-open", file}, Scaled(seconds(20)));
    ASSERT_TRUE(open);
    ASSERT_EQ(open->Get("outcome"), "ok") << open->Get("text");
    const auto seek = probe.Request({"device-seek", "2000"}, Scaled(seconds(10)));
    ASSERT_TRUE(seek);
    ASSERT_EQ(seek->Get("raised"), "") << seek->Get("lastError");
    {
        testing::FrozenPulse frozen(server);
        ASSERT_TRUE(probe.Request({"wait", "300"}, Scaled(seconds(10))));
        const auto play = probe.Request({"device-play"}, kCallBound + Scaled(seconds(1)));
        ASSERT_TRUE(play) << "PLAY held the device while the server stood stopped";
        EXPECT_LE(Number(*play, "callMs"), kCallBound.count());
        if (play->Get("mode") != "Playing") {
            EXPECT_EQ(play->Get("raised"), kNoResponse) << play->Get("lastError");
            EXPECT_EQ(play->Get("mode"), "NotOpen");
        }
        const auto again = probe.Request({"device-play"}, kCallBound + Scaled(seconds(1)));
        ASSERT_TRUE(again);
        EXPECT_LE(Number(*again, "callMs"), kCallBound.count()) << "a second PLAY waited again";
        ASSERT_TRUE(probe.Request({"device-close"}, Scaled(seconds(2))));
    }
    ASSERT_NO_FATAL_FAILURE(PlayThroughTheServer()) << "after the server answered again";
}

TEST_F(StalledSoundServer, ExitEndsTheProbeWithinTwoSecondsWhileTheServerStandsStopped) {
    ASSERT_NO_FATAL_FAILURE(PlayThroughTheServer());
    testing::FrozenPulse frozen(server);
    const auto started = std::chrono::steady_clock::now();
    // The end of its input is the probe's EXIT: it destroys the playing device and returns.
    const auto ended = probe.Process().Finish(Scaled(milliseconds(2500)));
    const auto took =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_FALSE(ended.signalled) << "the probe was still running after EXIT and was killed";
    EXPECT_EQ(ended.code, 0) << ended.Describe();
    EXPECT_LE(took, Scaled(seconds(2)));
}

}  // namespace
}  // namespace zorvel::reliability
