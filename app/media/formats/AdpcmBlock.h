#pragma once

#include <cstdint>
#include <optional>

#include "WavLayout.h"

namespace zorvel {

// The samples in one block of an MS or IMA ADPCM WAV, every channel counted:
// as a decoder has them, and as GStreamer's WAV reader before 1.27 counts
// them (for each channel, one sample for each byte after the headers, rounded
// down to even). Nothing for other formats, or for a block too small to hold
// its channels' headers.
struct AdpcmBlockCount {
    std::uint64_t decoded;
    std::uint64_t misread;
};
std::optional<AdpcmBlockCount> CountAdpcmBlock(const WavLayout& wav);

}  // namespace zorvel
