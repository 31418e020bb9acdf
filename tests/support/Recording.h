#pragma once

// What the null sink's monitor heard over a while, and when. Times come from
// the monitor's own sample clock: frame f was played at
// firstFrameAt + f / 44100 s, so they do not depend on when the reader woke.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvel::testing {

using Clock = std::chrono::steady_clock;

inline constexpr int kMonitorRate = 44100;
inline constexpr int kMonitorChannels = 2;

struct Recording {
    std::vector<std::int16_t> samples;  // interleaved S16 stereo
    Clock::time_point firstFrameAt;

    std::size_t Frames() const { return samples.size() / kMonitorChannels; }
    std::size_t FrameAt(Clock::time_point time) const;  // clamped into the recording
    Clock::time_point TimeOf(double frame) const;
};

// Milliseconds from `since` to the first loud frame at or after it; NaN when
// none was heard.
double FirstLoudMs(const Recording& recording, Clock::time_point since);

// Milliseconds from `since` to the last loud frame of the recording (negative
// when the sound ended before `since`); NaN when nothing loud was heard.
double LastLoudMs(const Recording& recording, Clock::time_point since);

// Milliseconds from `since` to where the tone changes from `before` Hz to
// `after` Hz, looking from `since` on (to within about 5 ms); NaN when it
// does not change there.
double ToneChangeMs(const Recording& recording, Clock::time_point since, int before, int after);

double MsBetween(Clock::time_point from, Clock::time_point to);

}  // namespace zorvel::testing
