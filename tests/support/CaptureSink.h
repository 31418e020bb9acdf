#pragma once

// Audio sinks for tests: one that captures what would be heard, and a plain
// real-time one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "TMediaPlayer.h"
#include "ToneAnalysis.h"

namespace zorvel::testing {

// Each element the factory makes is an appsink (S16LE, 44100 Hz, 2 channels,
// clocked like a real output) that adds what it renders to this capture. The
// capture may be read from the test thread while a pipeline plays.
class CaptureSink {
public:
    CaptureSink();
    AudioSinkFactory Factory() const;

    std::size_t Frames() const;                 // stereo frames rendered so far
    std::vector<std::int16_t> Samples() const;  // interleaved, all of them
    void Clear();
    // Waits until at least `frames` frames were rendered; false on time-out.
    bool WaitForFrames(std::size_t frames, std::chrono::milliseconds limit) const;
    // Elements made and not yet destroyed (their pipelines still hold them).
    int LiveSinks() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// A fakesink that renders in real time and keeps nothing.
AudioSinkFactory RealTimeSink();

}  // namespace zorvel::testing
