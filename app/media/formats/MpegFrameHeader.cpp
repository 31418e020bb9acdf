#include "MpegFrameHeader.h"

namespace zorvel {
namespace {

// kbit/s by [MPEG-1 or not][layer - 1][index].
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
// Hz by [version bits][rate index]: MPEG-2.5, reserved, MPEG-2, MPEG-1.
constexpr int kRates[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

constexpr bool IsMpeg1(int versionBits) {
    return versionBits == 3;
}

constexpr int SamplesPerFrame(int versionBits, int layer) {
    if (layer == 1) {
        return 384;
    }
    return layer == 3 && !IsMpeg1(versionBits) ? 576 : 1152;
}

// Bytes of an unpadded frame by [version bits][layer - 1][bit rate index]
// [rate index]; a layer I frame is padded by four bytes, the others by one.
// Worked out once: a walk parses one header after another.
struct FrameBytesTable {
    int bytes[4][3][16][3];
};
constexpr FrameBytesTable kFrameBytes = [] {
    FrameBytesTable table{};
    for (const int versionBits : {0, 2, 3}) {
        for (int layer = 1; layer <= 3; ++layer) {
            for (int index = 1; index < 15; ++index) {
                for (int rateIndex = 0; rateIndex < 3; ++rateIndex) {
                    const int bitrate = kBitrates[IsMpeg1(versionBits) ? 0 : 1][layer - 1][index];
                    const int rate = kRates[versionBits][rateIndex];
                    table.bytes[versionBits][layer - 1][index][rateIndex] =
                        layer == 1
                            ? 12 * bitrate * 1000 / rate * 4
                            : SamplesPerFrame(versionBits, layer) / 8 * bitrate * 1000 / rate;
                }
            }
        }
    }
    return table;
}();

}  // namespace

int FixedFrameBytes(std::uint32_t word) {
    const auto versionBits = word >> 19U & 3U;
    const auto layer = 4 - (word >> 17U & 3U);
    const auto bitrateIndex = word >> 12U & 0xFU;
    const auto padding = word >> 9U & 1U;
    const int bytes = kFrameBytes.bytes[versionBits][layer - 1][bitrateIndex][word >> 10U & 3U];
    return bytes == 0 ? 0 : bytes + static_cast<int>(padding * (layer == 1 ? 4 : 1));
}

std::optional<MpegFrameHeader> ParseMpegFrameHeader(const std::uint8_t bytes[4]) {
    const std::uint32_t word = HeaderWord(bytes);
    if (!IsFrameHeader(word)) {
        return std::nullopt;
    }
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int bitrateIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    MpegFrameHeader header;
    header.word = word;
    header.version = IsMpeg1(versionBits) ? 10 : (versionBits == 2 ? 20 : 25);
    header.layer = 4 - layerBits;
    header.sampleRate = kRates[versionBits][rateIndex];
    header.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
    header.samples = SamplesPerFrame(versionBits, header.layer);
    header.bitrate = kBitrates[IsMpeg1(versionBits) ? 0 : 1][header.layer - 1][bitrateIndex] * 1000;
    header.padding = (bytes[2] >> 1) & 1;
    header.frameBytes = FixedFrameBytes(word);
    return header;
}

int MpegFrameHeader::FrameBytesAt(int bitsPerSecond) const {
    if (bitsPerSecond <= 0) {
        return 0;
    }
    const std::int64_t rate = bitsPerSecond;
    const std::int64_t bytes = layer == 1 ? (12 * rate / sampleRate + padding) * 4
                                          : samples / 8 * rate / sampleRate + padding;
    return static_cast<int>(bytes);
}

}  // namespace zorvel
