#include "SoundCases.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "Stats.h"
#include "TestMedia.h"

namespace zorvel::bench {
namespace {

using std::chrono_literals::operator""ms;
using testing::MsBetween;
using testing::ToneAt;

constexpr auto kLongest = 5000ms;
constexpr auto kWatchAfterStop = 1500ms;
// Where the seek cases jump: far from the first seconds' tones.
constexpr int kSeekSecond = 15;
constexpr int kPositionSeekMs = 11750;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

void Sleep(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

Clock::time_point After(Clock::time_point at, double ms) {
    return at + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double, std::milli>(ms));
}

double FirstSoundAfter(MonitorRecorder& recorder, const std::function<void()>& start) {
    Clock::time_point at;
    const Recording heard = recorder.Record(
        [&] {
            at = Clock::now();
            start();
        },
        [&](const Recording& kept) { return !std::isnan(FirstLoudMs(kept, at)); }, kLongest);
    return FirstLoudMs(heard, at);
}

double LastSoundAfter(MonitorRecorder& recorder, const std::function<void()>& stop) {
    Clock::time_point at;
    const Recording heard = recorder.Record(
        [&] {
            at = Clock::now();
            stop();
        },
        {}, kWatchAfterStop);
    return LastLoudMs(heard, at);
}

// Waits until the position read is well inside a second, so that the tone
// heard is that second's; returns the second.
int MidSecond(SoundPlayer& player) {
    const auto deadline = Clock::now() + 3000ms;
    for (;;) {
        const int position = player.Position();
        const int within = position % 1000;
        if ((within >= 400 && within <= 600) || Clock::now() > deadline) {
            return position / 1000;
        }
        Sleep(5ms);
    }
}

struct SeekHeard {
    double newPlaceMs;     // from the seek to the sound of the new place
    Clock::time_point at;  // when the seek began
    Recording heard;       // from 100 ms before the seek
};

// Seeks while playing and keeps what is heard until the new place sounds;
// `after` runs right after the seek.
SeekHeard SeekAndHear(MonitorRecorder& recorder, SoundPlayer& player, int targetMs,
                      const std::function<void()>& after) {
    constexpr auto kBefore = 100ms;
    const int before = ToneAt(MidSecond(player));
    const int target = ToneAt(targetMs / 1000);
    SeekHeard seek{};
    const auto changed = [&](const Recording& kept) {
        return !std::isnan(ToneChangeMs(kept, seek.at - kBefore, before, target));
    };
    seek.heard = recorder.Record(
        [&] {
            Sleep(kBefore);
            seek.at = Clock::now();
            player.SeekWhilePlaying(targetMs);
            after();
        },
        changed, kLongest);
    seek.newPlaceMs = ToneChangeMs(seek.heard, seek.at - kBefore, before, target) -
                      std::chrono::duration<double, std::milli>(kBefore).count();
    return seek;
}

struct PositionRead {
    Clock::time_point at;
    int position;
};

std::vector<PositionRead> ReadPositions(SoundPlayer& player, std::chrono::milliseconds length) {
    std::vector<PositionRead> reads;
    const auto end = Clock::now() + length;
    while (Clock::now() < end) {
        const Clock::time_point before = Clock::now();
        const int position = player.Position();
        reads.push_back({before + (Clock::now() - before) / 2, position});
        Sleep(2ms);
    }
    return reads;
}

// Position read minus the position heard at the change into `second`, heard
// at `heardAt`: the reads near that moment, carried forward to it.
double ErrorAt(const std::vector<PositionRead>& reads, Clock::time_point heardAt, int second) {
    std::vector<double> errors;
    for (const PositionRead& read : reads) {
        const double gap = MsBetween(read.at, heardAt);
        if (std::abs(gap) <= 40.0) {
            errors.push_back(read.position + gap - second * 1000.0);
        }
    }
    return errors.empty() ? kNone : Median(errors);
}

double ErrorWhilePlaying(const Recording& heard, const std::vector<PositionRead>& reads) {
    std::vector<double> errors;
    for (int second = 1; second < 60; ++second) {
        const auto crossing = std::find_if(reads.begin(), reads.end(), [&](const PositionRead& r) {
            return r.position >= second * 1000;
        });
        if (crossing == reads.begin() || crossing == reads.end()) {
            continue;
        }
        const Clock::time_point from = crossing->at - 500ms;
        const double change = ToneChangeMs(heard, from, ToneAt(second - 1), ToneAt(second));
        const double error =
            std::isnan(change) ? kNone : ErrorAt(reads, After(from, change), second);
        if (!std::isnan(error)) {
            errors.push_back(error);
        }
    }
    return errors.empty() ? kNone : Median(errors);
}

}  // namespace

double FirstSoundAfterOpen(MonitorRecorder& recorder, const PlayerMaker& make, Stand stand) {
    const auto player = make();
    Sleep(stand);
    return FirstSoundAfter(recorder, [&] { player->Play(); });
}

double FirstSoundAfterHalt(MonitorRecorder& recorder, const PlayerMaker& make, Halt halt,
                           Stand stand) {
    const auto player = make();
    player->Play();
    Sleep(500ms);
    ((*player).*halt.halt)();
    Sleep(stand);
    return FirstSoundAfter(recorder, [&] { ((*player).*halt.again)(); });
}

double FirstSoundAfterSeek(MonitorRecorder& recorder, const PlayerMaker& make, Stand stand) {
    const auto player = make();
    Sleep(stand);
    FirstSoundAfter(recorder, [&] { player->Play(); });
    Sleep(500ms);
    return SeekAndHear(recorder, *player, kSeekSecond * 1000 + 500, [] {}).newPlaceMs;
}

double LastSoundAfterPause(MonitorRecorder& recorder, const PlayerMaker& make) {
    const auto player = make();
    player->Play();
    Sleep(1000ms);
    return LastSoundAfter(recorder, [&] { player->Pause(); });
}

double LastSoundAfterStop(MonitorRecorder& recorder, const PlayerMaker& make) {
    const auto player = make();
    player->Play();
    Sleep(1000ms);
    return LastSoundAfter(recorder, [&] { player->Stop(); });
}

PositionErrors PositionAgainstHeard(MonitorRecorder& recorder, const PlayerMaker& make) {
    const auto player = make();
    FirstSoundAfter(recorder, [&] { player->Play(); });
    Sleep(700ms);
    std::vector<PositionRead> reads;
    const Recording playing =
        recorder.Record([&] { reads = ReadPositions(*player, 3200ms); }, {}, 0ms);
    PositionErrors errors{ErrorWhilePlaying(playing, reads), kNone};

    const SeekHeard seek = SeekAndHear(recorder, *player, kPositionSeekMs,
                                       [&] { reads = ReadPositions(*player, 1000ms); });
    if (!std::isnan(seek.newPlaceMs)) {
        const int second = kPositionSeekMs / 1000 + 1;
        const Clock::time_point from = After(seek.at, seek.newPlaceMs);
        const double change = ToneChangeMs(seek.heard, from, ToneAt(second - 1), ToneAt(second));
        errors.afterSeek = std::isnan(change) ? kNone : ErrorAt(reads, After(from, change), second);
    }
    return errors;
}

}  // namespace zorvel::bench
