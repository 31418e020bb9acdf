#include "AdpcmBlock.h"

namespace zorvel {
namespace {

constexpr std::uint16_t kMsAdpcm = 0x0002;
constexpr std::uint16_t kImaAdpcm = 0x0011;

// Each channel's block header: its bytes, and the samples it holds whole.
struct BlockHeader {
    std::uint64_t bytes;
    std::uint64_t samples;
};

std::optional<BlockHeader> HeaderOf(std::uint16_t format) {
    switch (format) {
        case kMsAdpcm:
            return BlockHeader{7, 2};
        case kImaAdpcm:
            return BlockHeader{4, 1};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<AdpcmBlockCount> CountAdpcmBlock(const WavLayout& wav) {
    const std::uint64_t channels = wav.channels;
    const std::uint64_t block = wav.blockAlign;
    const std::optional<BlockHeader> header = HeaderOf(wav.format);
    if (!header || channels == 0 || block <= header->bytes * channels) {
        return std::nullopt;
    }
    // Two 4-bit samples to a byte after the headers, plus the headers' own.
    const std::uint64_t coded = block - header->bytes * channels;
    return AdpcmBlockCount{coded * 2 + header->samples * channels, coded / 2 * 2 * channels};
}

}  // namespace zorvel
