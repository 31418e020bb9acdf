// PLAY after the device stood, over and over, through a private sound server
// of each kind: every PLAY and every resume must sound at once and where the
// device stood, and every PAUSE must silence it. A fault of one PLAY in a
// hundred shows up among the 320 PLAYs of every kind on both servers almost
// always (96 %).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "Sanitized.h"
#include "ServerFixture.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kCycles = 20;
constexpr int kSeconds = 6;
// The tone is judged from 45 ms after the first sound, and only where that
// stays clear of a change of tone on either side: MP3's delay is 25 ms, and
// PipeWire's position leads what it plays by up to 55 ms.
constexpr int kToneFromMs = 45;
constexpr int kToneClearMs = 150;

// A stand's delay is the stand itself, so every stand is longer than the
// latest first sound allowed. Under the sanitizers a first sound on a loaded
// machine took up to 235 ms on PulseAudio and 501 ms on PipeWire.
constexpr int kStandLeastMs = kSanitized ? 1000 : 400;
constexpr int kStandMostMs = kSanitized ? 1500 : 900;

class PlayAfterStand : public ServerFixture {
protected:
    // Generous beside what the bench measures and asks (30 ms), so that a
    // loaded machine does not fail it. PipeWire adds its quantum to every
    // start and end.
    milliseconds Prompt() const {
        if (GetParam() == SoundServerKind::kPipeWire) {
            return milliseconds(kSanitized ? 700 : 350);
        }
        return milliseconds(kSanitized ? 500 : 200);
    }

    int Between(int least, int most) { return std::uniform_int_distribution(least, most)(random_); }
    static void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

    // Runs `start` (PLAY, or PAUSE to resume) with the device standing at
    // `position`, and judges what is heard.
    void ExpectToSoundAt(std::int32_t position, const std::function<void()>& start) {
        const Heard heard = Hear(start, milliseconds(500));
        ASSERT_EQ(player->Mode(), MediaMode::Playing) << player->LastError();
        const auto first = FirstSound(heard);
        ASSERT_TRUE(first) << "no sound at all; the device's last error: " << player->LastError();
        EXPECT_LE(MsBetween(heard.at, *first), static_cast<double>(Prompt().count()))
            << "the first sound came late";
        const int heardFrom = position + kToneFromMs;
        const int inSecond = heardFrom % 1000;
        if (inSecond >= kToneClearMs && inSecond < 1000 - kToneClearMs) {
            EXPECT_EQ(ToneHeard(heard.recording, After(*first, kToneFromMs)),
                      ToneAt(heardFrom / 1000))
                << "heard from elsewhere than " << position << " ms";
        }
    }

    void ExpectPauseToSilence() {
        const Heard heard = Hear([&] { player->Pause(); }, milliseconds(400));
        ASSERT_EQ(player->Mode(), MediaMode::Paused) << player->LastError();
        const auto last = LastSound(heard);
        ASSERT_TRUE(last) << "nothing was heard before PAUSE";
        EXPECT_LE(MsBetween(heard.at, *last), static_cast<double>(Prompt().count()))
            << "sound went on after PAUSE";
    }

    // OPEN, a stand, PLAY, a while, PAUSE, a stand, PAUSE again: over and over.
    void Cycle(MediaKind kind) {
        const std::string path = TestMedia({.kind = kind, .seconds = kSeconds});
        for (int cycle = 0; cycle < kCycles && !HasFatalFailure(); ++cycle) {
            SCOPED_TRACE("cycle " + std::to_string(cycle));
            ASSERT_NO_THROW(OpenFile(path));
            Sleep(Between(kStandLeastMs, kStandMostMs));
            {
                SCOPED_TRACE("PLAY after OPEN");
                ExpectToSoundAt(0, [&] { player->Play(); });
            }
            Sleep(Between(150, 1100));
            ASSERT_NO_FATAL_FAILURE(ExpectPauseToSilence());
            const std::int32_t pausedAt = player->Position();
            Sleep(Between(kStandLeastMs, kStandMostMs));
            SCOPED_TRACE("resume at " + std::to_string(pausedAt) + " ms");
            ExpectToSoundAt(pausedAt, [&] { player->Pause(); });
        }
    }

private:
    std::mt19937 random_{static_cast<unsigned>(GetParam()) + 1};
};

TEST_P(PlayAfterStand, Wav) {
    Cycle(MediaKind::Wav);
}

TEST_P(PlayAfterStand, Mp3) {
    Cycle(MediaKind::CbrMp3);
}

TEST_P(PlayAfterStand, AviMpeg4Mp3) {
    Cycle(MediaKind::AviMpeg4);
}

// Its reader cannot seek: nothing but the output may be done to it.
TEST_P(PlayAfterStand, SunAu) {
    Cycle(MediaKind::SunAu);
}

INSTANTIATE_TEST_SUITE_P(Servers, PlayAfterStand, ::testing::ValuesIn(kEveryServer),
                         ServerTestName);

}  // namespace
}  // namespace zorvel::testing
