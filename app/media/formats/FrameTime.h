#pragma once

#include <cstdint>

namespace zorvel {

// A length in MPEG audio frames' own time, exact whatever sample rates the
// frames had: counted in ticks of the least common multiple of all nine
// rates (8 to 48 kHz), so that every frame lasts a whole number of them.
class FrameTime {
public:
    static constexpr std::int64_t kTicksPerSecond = 14'112'000;

    FrameTime() = default;
    static FrameTime Of(int samples, int sampleRate) {
        return FrameTime(std::int64_t{samples} * TicksPerSample(sampleRate));
    }

    FrameTime& operator+=(const FrameTime& other) {
        ticks_ += other.ticks_;
        return *this;
    }
    bool IsZero() const { return ticks_ == 0; }
    double Seconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
    std::int64_t Nanoseconds() const {
        constexpr std::int64_t kNs = 1'000'000'000;
        return ticks_ / kTicksPerSecond * kNs + ticks_ % kTicksPerSecond * kNs / kTicksPerSecond;
    }

private:
    explicit FrameTime(std::int64_t ticks) : ticks_(ticks) {}

    // Spelled out, not divided: a walk adds one frame after another.
    static constexpr std::int64_t TicksPerSample(int sampleRate) {
        switch (sampleRate) {
            case 48000:
                return kTicksPerSecond / 48000;
            case 44100:
                return kTicksPerSecond / 44100;
            case 32000:
                return kTicksPerSecond / 32000;
            case 24000:
                return kTicksPerSecond / 24000;
            case 22050:
                return kTicksPerSecond / 22050;
            case 16000:
                return kTicksPerSecond / 16000;
            case 12000:
                return kTicksPerSecond / 12000;
            case 11025:
                return kTicksPerSecond / 11025;
            default:
                return kTicksPerSecond / 8000;
        }
    }

    std::int64_t ticks_ = 0;
};

}  // namespace zorvel
