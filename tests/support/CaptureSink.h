#pragma once

// Audio sinks for tests: one that captures what would be heard, and a plain
// real-time one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "TMediaPlayer.h"

namespace zorvel::testing {

inline constexpr int kCaptureRate = 44100;
inline constexpr int kCaptureChannels = 2;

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

// The strongest frequency (10 Hz steps, 50..8000 Hz) in frames [first, first+count)
// of interleaved stereo S16 samples, from the left channel; 0 for silence.
int DominantFrequency(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                      std::size_t frameCount, int sampleRate = kCaptureRate,
                      int channels = kCaptureChannels);

// Root mean square level (0..32768) of those frames.
double Loudness(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                std::size_t frameCount, int channels = kCaptureChannels);

// A fakesink that renders in real time and keeps nothing.
AudioSinkFactory RealTimeSink();

}  // namespace zorvel::testing
