#pragma once

// The 4-byte header that starts every MPEG-1/2/2.5 audio frame (layers I-III).

#include <cstdint>
#include <optional>

namespace zorvel {

struct MpegFrameHeader {
    int version = 0;  // 10 for MPEG-1, 20 for MPEG-2, 25 for MPEG-2.5
    int layer = 0;    // 1..3
    int sampleRate = 0;
    int samples = 0;     // per frame
    int frameBytes = 0;  // header included
    bool sameStream(const MpegFrameHeader& other) const {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }
};

// Nothing for bytes that are no valid header (free-format frames included:
// their length is not in the header).
std::optional<MpegFrameHeader> ParseMpegFrameHeader(const std::uint8_t bytes[4]);

}  // namespace zorvel
