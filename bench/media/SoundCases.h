#pragma once

// The sound cases, each measured at the null sink's monitor on a fresh
// player: when the first sound comes after an operation, when the last sound
// goes, and how far the position read is from what is heard. Times in ms;
// NaN when the sound never came (or never changed) within 5 s.

#include <chrono>
#include <string>

#include "MonitorRecorder.h"
#include "SoundPlayer.h"

namespace zorvel::bench {

using testing::MonitorRecorder;
using testing::Recording;

using Stand = std::chrono::milliseconds;

// Opened, stood, then PLAY.
double FirstSoundAfterOpen(MonitorRecorder& recorder, const PlayerMaker& make, Stand stand);
// How playing is halted, and how it goes on again.
struct Halt {
    void (SoundPlayer::*halt)();
    void (SoundPlayer::*again)();
};
inline constexpr Halt kStopThenPlay{&SoundPlayer::Stop, &SoundPlayer::Play};
inline constexpr Halt kPauseThenResume{&SoundPlayer::Pause, &SoundPlayer::Resume};
// Played 0.5 s, halted, stood, played again.
double FirstSoundAfterHalt(MonitorRecorder& recorder, const PlayerMaker& make, Halt halt,
                           Stand stand);
template <Halt halt>
double FirstSoundAfter(MonitorRecorder& recorder, const PlayerMaker& make, Stand stand) {
    return FirstSoundAfterHalt(recorder, make, halt, stand);
}
// Opened, stood, PLAY, 0.5 s of sound, then a seek while playing: until the
// sound of the new place is heard.
double FirstSoundAfterSeek(MonitorRecorder& recorder, const PlayerMaker& make, Stand stand);

// Played 1 s, then PAUSE (or STOP): the last sound within the 1.5 s after,
// so that anything still queued in the server shows.
double LastSoundAfterPause(MonitorRecorder& recorder, const PlayerMaker& make);
double LastSoundAfterStop(MonitorRecorder& recorder, const PlayerMaker& make);

// Position read minus position heard (positive: the read is ahead), at the
// tone changes of each second: while playing, and at the first change after
// a seek while playing (250 ms after the new place).
struct PositionErrors {
    double playing;
    double afterSeek;
};
PositionErrors PositionAgainstHeard(MonitorRecorder& recorder, const PlayerMaker& make);

}  // namespace zorvel::bench
