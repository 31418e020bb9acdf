#pragma once

#include <cstdint>
#include <optional>

#include "WavLayout.h"

typedef struct _GstElement GstElement;

namespace zorvel {

// How much longer than GStreamer's WAV reader thinks each second of an ADPCM
// WAV really lasts: the reader before GStreamer 1.27.1 counts the samples in a
// block of MS or IMA ADPCM wrongly (half of them for a mono file), under the
// codec's own tag or in WAVE_FORMAT_EXTENSIBLE alike, so its length, its
// positions and its seeks are out by that factor, while the decoder plays
// every sample (`CountAdpcmBlock` has both counts). Nothing when the reader
// counts right.
struct TimeScale {
    std::uint64_t numerator;
    std::uint64_t denominator;
};
std::optional<TimeScale> AdpcmTimeScale(const WavLayout& wav);

// Puts the reader of `pipeline` right by `scale`: every time it hands on or
// answers is multiplied by it, and every time asked of it divided by it.
void CorrectWavReaderTiming(GstElement* pipeline, TimeScale scale);

}  // namespace zorvel
