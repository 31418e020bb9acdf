/*
 * Measures pitch and level in captured samples by testing one frequency at a time, without a full
 * spectrum. DominantFrequency first asks Loudness whether there is enough signal, then sweeps
 * PowerAt over its grid of candidates. ToneChangeAt instead slides a short window and compares
 * PowerAt for just two tones. InRange guards the sample access in all three, and no state survives
 * a call.
 */
#include "ToneAnalysis.h"

#include <cmath>
#include <numbers>

namespace zorvel::testing {
namespace {

// Positions count frames, so the end is multiplied by channels before it meets samples.size():
// with 2 channels, frames 0 to 440 need 882 samples. An empty range is refused, which keeps
// Loudness from dividing by zero.
bool InRange(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
             std::size_t frameCount, int channels) {
    return frameCount > 0 &&
           (firstFrame + frameCount) * static_cast<std::size_t>(channels) <= samples.size();
}

// Goertzel: the power of one frequency in a run of frames.
double PowerAt(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
               std::size_t frameCount, int frequency, int sampleRate, int channels) {
    const auto stride = static_cast<std::size_t>(channels);
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / sampleRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (std::size_t i = 0; i < frameCount; ++i) {
        const double current =
            samples[(firstFrame + i) * stride] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // Squared magnitude from the last two filter states. It is not scaled by frameCount, so only
    // powers over equally long runs compare.
    return previous * previous + beforePrevious * beforePrevious -
           coefficient * previous * beforePrevious;
}

}  // namespace

int DominantFrequency(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                      std::size_t frameCount, int sampleRate, int channels) {
    if (!InRange(samples, firstFrame, frameCount, channels) ||
        Loudness(samples, firstFrame, frameCount, channels) < 100.0) {
        return 0;
    }
    int best = 0;
    double bestPower = 0.0;
    for (int frequency = 50; frequency <= 8000; frequency += 10) {
        const double power =
            PowerAt(samples, firstFrame, frameCount, frequency, sampleRate, channels);
        // The strict comparison keeps the lower frequency on a tie.
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}

double Loudness(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                std::size_t frameCount, int channels) {
    if (!InRange(samples, firstFrame, frameCount, channels)) {
        return 0.0;
    }
    const auto stride = static_cast<std::size_t>(channels);
    double sum = 0.0;
    for (std::size_t i = 0; i < frameCount; ++i) {
        const double value = samples[(firstFrame + i) * stride];
        sum += value * value;
    }
    return std::sqrt(sum / static_cast<double>(frameCount));
}

double ToneChangeAt(const std::vector<std::int16_t>& samples, std::size_t firstFrame, int before,
                    int after, int sampleRate, int channels) {
    // A 10 ms window slides in 0.5 ms steps. Once the old tone clearly
    // sounds, the change is where the new one first holds the greater power.
    const auto window = static_cast<std::size_t>(sampleRate / 100);
    // At 44100 Hz the step is 22 frames and the window 441, so neighbouring windows overlap
    // heavily.
    const auto step = static_cast<std::size_t>(sampleRate / 2000);
    bool oldToneHeard = false;
    for (std::size_t at = firstFrame; InRange(samples, at, window, channels); at += step) {
        const double oldPower = PowerAt(samples, at, window, before, sampleRate, channels);
        const double newPower = PowerAt(samples, at, window, after, sampleRate, channels);
        if (!oldToneHeard) {
            // Four times the power is twice the amplitude.
            oldToneHeard = oldPower > 4.0 * newPower && oldPower > 0.0;
            continue;
        }
        if (newPower > oldPower) {
            // The window's middle stands for the moment of change: a window starting 4400 frames
            // in gives 4400 + 220 = 4620 frames, about 0.105 s.
            const auto centre = static_cast<double>(at - firstFrame + window / 2);
            return centre / sampleRate;
        }
    }
    return -1.0;
}

}  // namespace zorvel::testing
