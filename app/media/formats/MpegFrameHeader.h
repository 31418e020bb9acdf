#pragma once

// The 4-byte header that starts every MPEG-1/2/2.5 audio frame (layers I-III).

#include <cstdint>
#include <optional>

namespace zorvel {

struct MpegFrameHeader {
    std::uint32_t word = 0;  // the four bytes, first one highest
    int version = 0;         // 10 for MPEG-1, 20 for MPEG-2, 25 for MPEG-2.5
    int layer = 0;           // 1..3
    int sampleRate = 0;
    int channels = 0;    // 1 or 2
    int samples = 0;     // per frame
    int bitrate = 0;     // bits per second; 0 for a free-format frame
    int padding = 0;     // 1 when the frame carries its padding slot
    int frameBytes = 0;  // header included; 0 for a free-format frame, whose
                         // bit rate only the distance to the next header tells

    // The length of this frame at `bitsPerSecond`, as a parser works it out
    // for a free-format frame; 0 when that is no length.
    int FrameBytesAt(int bitsPerSecond) const;

    // The sound a decoder makes of it comes out in the same format: a parser
    // checks the frames that follow before it takes a frame that changes it.
    bool SameFormat(const MpegFrameHeader& other) const {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate &&
               channels == other.channels;
    }
    // The bits that stay the same from frame to frame of one stream (all but
    // the bit rate, padding, channel mode and flags): what the frames that
    // confirm a header found by searching must share with it.
    bool SameStream(std::uint32_t otherWord) const {
        constexpr std::uint32_t kStreamBits = 0xFFFF0D00;
        return (word & kStreamBits) == (otherWord & kStreamBits);
    }
};

// The four bytes as one word, the first highest.
inline std::uint32_t HeaderWord(const std::uint8_t bytes[4]) {
    return std::uint32_t{bytes[0]} << 24U | std::uint32_t{bytes[1]} << 16U |
           std::uint32_t{bytes[2]} << 8U | bytes[3];
}

// Whether the word is a valid header: the sync (eleven set bits), and a
// version, layer, bit rate index and sample rate that exist.
inline bool IsFrameHeader(std::uint32_t word) {
    return (word & 0xFFE00000U) == 0xFFE00000U && (word >> 19U & 3U) != 1 &&
           (word >> 17U & 3U) != 0 && (word >> 12U & 0xFU) != 0xF && (word >> 10U & 3U) != 3;
}

// The bits SameStream compares, in a byte (the rest of them is the sync):
// version, layer and protection; sample rate; the private bit.
inline std::uint8_t StreamKey(std::uint32_t word) {
    return static_cast<std::uint8_t>((word >> 16U & 0x1FU) << 3U | (word >> 10U & 3U) << 1U |
                                     (word >> 8U & 1U));
}

// The length of the frame a valid header starts, from its bit rate index; 0
// for a free-format frame.
int FixedFrameBytes(std::uint32_t word);

// Nothing for bytes that are no valid header.
std::optional<MpegFrameHeader> ParseMpegFrameHeader(const std::uint8_t bytes[4]);

}  // namespace zorvel
