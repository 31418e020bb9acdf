#pragma once

#include <array>
#include <cstdint>
#include <iterator>

namespace zorvel {

// The least common multiple of all nine MPEG audio sample rates (8 to
// 48 kHz): every frame lasts a whole number of its ticks.
inline constexpr std::int64_t kFrameTicksPerSecond = 14'112'000;

namespace frame_rates {

inline constexpr int kRates[] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
// Worked out once, not divided at each frame: a walk adds one after another.
inline constexpr auto kTicksPerSample = [] {
    std::array<std::int64_t, std::size(kRates)> ticks{};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ticks[i] = kFrameTicksPerSecond / kRates[i];
    }
    return ticks;
}();

}  // namespace frame_rates

// A length in MPEG audio frames' own time, exact whatever sample rates the
// frames had.
class FrameTime {
public:
    FrameTime() = default;
    static FrameTime Of(int samples, int sampleRate) {
        return FrameTime(std::int64_t{samples} * TicksPerSample(sampleRate));
    }

    FrameTime& operator+=(const FrameTime& other) {
        ticks_ += other.ticks_;
        return *this;
    }
    bool IsZero() const { return ticks_ == 0; }
    double Seconds() const { return static_cast<double>(ticks_) / kFrameTicksPerSecond; }
    std::int64_t Nanoseconds() const {
        constexpr std::int64_t kNs = 1'000'000'000;
        return ticks_ / kFrameTicksPerSecond * kNs +
               ticks_ % kFrameTicksPerSecond * kNs / kFrameTicksPerSecond;
    }

private:
    explicit FrameTime(std::int64_t ticks) : ticks_(ticks) {}

    static std::int64_t TicksPerSample(int sampleRate) {
        for (std::size_t i = 0; i < frame_rates::kTicksPerSample.size(); ++i) {
            if (frame_rates::kRates[i] == sampleRate) {
                return frame_rates::kTicksPerSample[i];
            }
        }
        return kFrameTicksPerSecond / sampleRate;
    }

    std::int64_t ticks_ = 0;
};

}  // namespace zorvel
