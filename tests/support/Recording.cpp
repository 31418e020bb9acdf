#include "Recording.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ToneAnalysis.h"

namespace zorvel::testing {
namespace {

constexpr int kLoud = 1000;  // the test tones peak at 12000
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

bool LoudFrame(const Recording& recording, std::size_t frame) {
    for (int channel = 0; channel < kMonitorChannels; ++channel) {
        if (std::abs(
                recording.samples[frame * kMonitorChannels + static_cast<std::size_t>(channel)]) >
            kLoud) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::size_t Recording::FrameAt(Clock::time_point time) const {
    const double frame = MsBetween(firstFrameAt, time) * kMonitorRate / 1000.0;
    if (frame <= 0.0) {
        return 0;
    }
    return std::min(Frames(), static_cast<std::size_t>(std::ceil(frame)));
}

Clock::time_point Recording::TimeOf(double frame) const {
    return firstFrameAt + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(frame / kMonitorRate));
}

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double FirstLoudMs(const Recording& recording, Clock::time_point since) {
    for (std::size_t frame = recording.FrameAt(since); frame < recording.Frames(); ++frame) {
        if (LoudFrame(recording, frame)) {
            return MsBetween(since, recording.TimeOf(static_cast<double>(frame)));
        }
    }
    return kNone;
}

double LastLoudMs(const Recording& recording, Clock::time_point since) {
    for (std::size_t frame = recording.Frames(); frame > 0; --frame) {
        if (LoudFrame(recording, frame - 1)) {
            return MsBetween(since, recording.TimeOf(static_cast<double>(frame - 1)));
        }
    }
    return kNone;
}

// The tone change is found where the new tone's power first exceeds the old
// one's in a 10 ms window. When silence lies between them, that is as soon as
// the window reaches the new tone, up to 5 ms early: the first loud frame
// after the silence is then the change.
double ToneChangeMs(const Recording& recording, Clock::time_point since, int before, int after) {
    const std::size_t from = recording.FrameAt(since);
    const double seconds =
        ToneChangeAt(recording.samples, from, before, after, kMonitorRate, kMonitorChannels);
    if (seconds < 0.0) {
        return kNone;
    }
    auto change = from + static_cast<std::size_t>(seconds * kMonitorRate);
    const std::size_t window = kMonitorRate / 100;
    const std::size_t gap = kMonitorRate / 500;  // 2 ms: longer than a sine's zero crossing
    std::size_t quiet = 0;
    for (std::size_t frame = change > window ? change - window : 0;
         frame < std::min(recording.Frames(), change + window); ++frame) {
        if (!LoudFrame(recording, frame)) {
            ++quiet;
        } else if (quiet >= gap) {
            change = frame;
            break;
        } else {
            quiet = 0;
        }
    }
    return MsBetween(since, recording.TimeOf(static_cast<double>(change)));
}

}  // namespace zorvel::testing
