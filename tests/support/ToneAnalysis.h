#pragma once

// What a captured sound says: its tone, its level, and where its tone changes.
// Samples are interleaved S16; only the first channel is looked at.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvel::testing {

inline constexpr int kCaptureRate = 44100;
inline constexpr int kCaptureChannels = 2;

// The strongest frequency (10 Hz steps, 50..8000 Hz) in frames
// [firstFrame, firstFrame + frameCount); 0 for silence or frames not there.
int DominantFrequency(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                      std::size_t frameCount, int sampleRate = kCaptureRate,
                      int channels = kCaptureChannels);

// Root mean square level (0..32768) of those frames.
double Loudness(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                std::size_t frameCount, int channels = kCaptureChannels);

// Seconds after firstFrame at which the tone changes from `before` Hz to
// `after` Hz (to about a millisecond), looking only after `before` is heard;
// negative when it never changes.
double ToneChangeAt(const std::vector<std::int16_t>& samples, std::size_t firstFrame, int before,
                    int after, int sampleRate = kCaptureRate, int channels = kCaptureChannels);

}  // namespace zorvel::testing
