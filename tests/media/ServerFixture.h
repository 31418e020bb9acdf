#pragma once

// The device through the desktop's own output, on a private sound server of
// the test's kind, and what the server played, recorded at its null sink's
// monitor. Each test starts its own server; everything of it ends with the
// test. The limits here are loose on purpose: they tell a sound that came
// from one that did not, and the right place from a wrong one, on a loaded
// machine too. How quickly the sound comes is the benchmark's to show.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Environment.h"
#include "MonitorRecorder.h"
#include "SoundServer.h"
#include "TMediaPlayer.h"
#include "TestMedia.h"

namespace zorvel::testing {

// What the monitor heard around one step, and when the step began.
struct Heard {
    Recording recording;
    Clock::time_point at;
};

class ServerFixture : public ::testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    // (Re)starts the recorder on the server's monitor, as after a restart,
    // and waits until the monitor's sound flows.
    void Listen();
    // Runs `step` and keeps what is heard from half a second before it to
    // `length` after it.
    Heard Hear(const std::function<void()>& step, std::chrono::milliseconds length);

    void OpenFile(const std::string& path);
    // Waits while it plays until the position read is in the middle of a
    // second of at least `second`, so that the tone heard there is that
    // second's; returns the position.
    std::int32_t PlayUntilTheMiddleOfASecond(int second);
    // Reads the mode and the position until the device has stopped by itself.
    bool EndsBy(std::chrono::milliseconds limit);

    std::unique_ptr<SoundServer> server;
    std::optional<EnvironmentOverride> serverForTheDesktop;
    std::optional<MonitorRecorder> recorder;
    std::optional<TMediaPlayer> player;  // the desktop's output: the server
};

inline const SoundServerKind kEveryServer[] = {SoundServerKind::kPulseAudio,
                                               SoundServerKind::kPipeWire};

inline std::string ServerTestName(const ::testing::TestParamInfo<SoundServerKind>& info) {
    return SoundServerName(info.param);
}

// How long a sound may take to come after the step that starts it.
inline constexpr auto kSoundComes = std::chrono::milliseconds(3000);

Clock::time_point After(Clock::time_point at, double ms);

// When the first sound after `heard.at` came; nothing when none did within
// kSoundComes.
std::optional<Clock::time_point> FirstSound(const Heard& heard);
// When the last sound of the recording was; nothing when none was heard.
std::optional<Clock::time_point> LastSound(const Heard& heard);
// The tone heard in the 50 ms around `time`; 0 for silence.
int ToneHeard(const Recording& recording, Clock::time_point time);

// What is heard from `from` on is the file from `positionMs` on for `spanMs`:
// each second's tone, and each change of tone in its place, give or take
// `slackMs`.
void ExpectTheFileFrom(const Recording& recording, Clock::time_point from, int positionMs,
                       int spanMs, int slackMs = 150);

}  // namespace zorvel::testing
