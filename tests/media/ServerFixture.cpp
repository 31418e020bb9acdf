/*
 * Runs a media player against a private sound server and judges by the server's recorded output
 * whether the right part of a file was heard at the right time. The fixture owns server,
 * environment override, recorder and player, and they depend on one another in that order. A test
 * wraps a step in Hear, which yields a recording and the moment the step began. The free functions
 * turn that pair into times of first and last sound, and compare the tones with those the file
 * should have from a given position.
 */
#include "ServerFixture.h"

#include <cmath>
#include <cstdlib>
#include <thread>

#include "ToneAnalysis.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

}  // namespace

// The cast drops what is finer than the clock's tick; a negative `ms` gives an earlier time.
Clock::time_point After(Clock::time_point at, double ms) {
    return at + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double, std::milli>(ms));
}

// PULSE_SERVER has to name the private server before the player exists, since PulseAudio clients
// take their server from it.
void ServerFixture::SetUp() {
    server = StartSoundServer(GetParam(), "heard");
    serverForTheDesktop.emplace("PULSE_SERVER", server->Address());
    Listen();
    player.emplace();
}

// The device before the server it plays into, and the server last.
void ServerFixture::TearDown() {
    player.reset();
    recorder.reset();
    server.reset();
    serverForTheDesktop.reset();
}

void ServerFixture::Listen() {
    recorder.reset();
    recorder.emplace(server->Address(), server->MonitorName());
    // Half a second of the monitor's sound on top of the half second it keeps.
    const auto flowing = [](const Recording& kept) {
        return kept.Frames() >= static_cast<std::size_t>(kMonitorRate);
    };
    // The step is empty because only the flow matters. The result is tested again below, as the
    // wait may also end at its limit of 10 s.
    const Recording first = recorder->Record([] {}, flowing, milliseconds(10000));
    ASSERT_TRUE(flowing(first)) << "the monitor of " << SoundServerName(GetParam())
                                << " gave no sound to record";
}

Heard ServerFixture::Hear(const std::function<void()>& step, milliseconds length) {
    Heard heard;
    heard.recording = recorder->Record(
        [&] {
            // Taken inside the callback, directly before the step, so that the recorder's own lead
            // time does not count as delay of the sound.
            heard.at = Clock::now();
            step();
        },
        {}, length);
    return heard;
}

void ServerFixture::OpenFile(const std::string& path) {
    player->SetFileName(path);
    player->Open();
}

// Polls every 5 ms for a position 400 to 600 ms into a second. For `second` 2, 2450 is returned at
// once, while 2700 waits for 3400. After 12 s the position just read is returned wherever it lies.
std::int32_t ServerFixture::PlayUntilTheMiddleOfASecond(int second) {
    const auto deadline = Clock::now() + milliseconds(second * 1000 + 10000);
    for (;;) {
        const std::int32_t position = player->Position();
        const int within = position % 1000;
        if ((position >= second * 1000 && within >= 400 && within <= 600) ||
            Clock::now() > deadline) {
            return position;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// The mode is read before the clock, so a device that already stands stopped gives true even with
// a limit of zero.
bool ServerFixture::EndsBy(milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (player->Mode() != MediaMode::Stopped) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

std::optional<Clock::time_point> FirstSound(const Heard& heard) {
    const double ms = FirstLoudMs(heard.recording, heard.at);
    // NaN compares false with everything, so it needs its own test before it could reach the cast
    // in After. A sound at exactly 3000 ms still counts.
    if (std::isnan(ms) || ms > static_cast<double>(kSoundComes.count())) {
        return std::nullopt;
    }
    return After(heard.at, ms);
}

std::optional<Clock::time_point> LastSound(const Heard& heard) {
    const double ms = LastLoudMs(heard.recording, heard.at);
    if (std::isnan(ms)) {
        return std::nullopt;
    }
    return After(heard.at, ms);
}

// The file's tones lie 100 Hz apart. Under the sanitizers on a loaded machine,
// a window of PipeWire's monitor read up to 30 Hz off now and then (630 Hz for
// 600): a frequency within 40 Hz of a tone counts as that tone.
int ToneHeard(const Recording& recording, Clock::time_point time) {
    const std::size_t window = kMonitorRate / 20;
    const std::size_t centre = recording.FrameAt(time);
    // The indices are unsigned: without the first test, `centre - window / 2` would wrap around
    // near the recording's start. A window cut off at either end gives 0, as silence does.
    if (centre < window / 2 || centre + window / 2 > recording.Frames()) {
        return 0;
    }
    const int frequency = DominantFrequency(recording.samples, centre - window / 2, window,
                                            kMonitorRate, kMonitorChannels);
    // Rounds to the nearest hundred: 630 gives 600 and is 30 off, so 600 is returned; 645 also
    // gives 600 but is 45 off, so 645 itself is returned and a comparison fails showing what was
    // read. Whatever rounds to less than the first tone stays as read.
    const int nearestTone = (frequency + 50) / 100 * 100;
    return nearestTone >= ToneAt(0) && std::abs(frequency - nearestTone) <= 40 ? nearestTone
                                                                               : frequency;
}

void ExpectTheFileFrom(const Recording& recording, Clock::time_point from, int positionMs,
                       int spanMs, int slackMs) {
    const int end = positionMs + spanMs;
    // Each second's tone wherever no change of tone may be near.
    for (int ms = positionMs + 50; ms < end - 50; ms += 100) {
        // The 25 is half of ToneHeard's 50 ms window, which must not reach into the slack around a
        // change. From 2450 for 1500 ms with slack 300, the probes at 2500, 2600, 3400, 3500 and
        // 3600 are compared. A slack above 475 would leave none.
        const int toBoundary = std::min(ms % 1000, 1000 - ms % 1000);
        if (toBoundary < slackMs + 25) {
            continue;
        }
        EXPECT_EQ(ToneHeard(recording, After(from, ms - positionMs)), ToneAt(ms / 1000))
            << "at the file's " << ms << " ms, heard " << ms - positionMs << " ms after "
            << positionMs << " ms began";
    }
    // Each change of tone within its slack.
    for (int boundary = (positionMs / 1000 + 1) * 1000; boundary < end; boundary += 1000) {
        const double expected = boundary - positionMs;
        // The search starts 100 ms ahead of the earliest change allowed, so an exact change lies
        // `slackMs` + 100 into it. For position 2450 and slack 300, the change at 3000 is due
        // after 550 ms, the search starts at 150, and 400 is the exact answer.
        const Clock::time_point lookFrom = After(from, expected - slackMs - 100);
        const double change =
            ToneChangeMs(recording, lookFrom, ToneAt(boundary / 1000 - 1), ToneAt(boundary / 1000));
        EXPECT_NEAR(change - slackMs - 100, 0.0, slackMs)
            << "the change into the file's second " << boundary / 1000 << " came "
            << change - slackMs - 100 << " ms from its place";
    }
}

}  // namespace zorvel::testing
