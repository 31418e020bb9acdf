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
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};

}  // namespace

std::optional<MpegFrameHeader> ParseMpegFrameHeader(const std::uint8_t bytes[4]) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int bitrateIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    MpegFrameHeader header;
    const bool mpeg1 = versionBits == 3;
    header.version = mpeg1 ? 10 : (versionBits == 2 ? 20 : 25);
    header.layer = 4 - layerBits;
    header.sampleRate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : (versionBits == 2 ? 2 : 4));
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][header.layer - 1][bitrateIndex] * 1000;
    const int padding = (bytes[2] >> 1) & 1;
    if (header.layer == 1) {
        header.samples = 384;
        header.frameBytes = (12 * bitrate / header.sampleRate + padding) * 4;
    } else {
        header.samples = header.layer == 3 && !mpeg1 ? 576 : 1152;
        header.frameBytes = header.samples / 8 * bitrate / header.sampleRate + padding;
    }
    return header;
}

}  // namespace zorvel
