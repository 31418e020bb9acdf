#include "FreeRate.h"

#include <algorithm>

namespace zorvel {
namespace {

// kbit/s from the distance to the next header, as the parser works it out
// (for MPEG-2 and 2.5 it halves the bytes per kbit/s in layer II as in
// layer III).
std::uint64_t KbpsAt(const MpegFrameHeader& header, std::uint64_t distance) {
    const auto rate = static_cast<std::uint64_t>(header.sampleRate);
    const auto padding = static_cast<std::uint64_t>(header.padding);
    if (header.layer == 1) {
        return rate * (distance - 4 * padding + 4) / 48000;
    }
    return rate * (distance - padding + 1) / (header.version != 10 ? 72 : 144) / 1000;
}

// The least distance, 4 at least, at which KbpsAt reaches `kbps`.
std::uint64_t LeastDistanceFor(const MpegFrameHeader& header, std::uint64_t kbps) {
    const auto rate = static_cast<std::uint64_t>(header.sampleRate);
    const auto padding = static_cast<std::uint64_t>(header.padding);
    const std::uint64_t distance =
        header.layer == 1
            ? (kbps * 48000 + rate - 1) / rate + 4 * padding - 4
            : (kbps * 1000 * (header.version != 10 ? 72 : 144) + rate - 1) / rate + padding - 1;
    return std::max<std::uint64_t>(distance, 4);
}

}  // namespace

FreeRateSearch::FreeRateSearch(ForwardReader& reader, std::uint64_t audioEnd)
    : following_(reader, audioEnd), streams_(512), headers_(512) {}

const FreeRateSearch::Found* FreeRateSearch::Search(std::uint64_t offset, std::uint32_t word,
                                                    std::uint64_t bufferEnd, bool draining) {
    const std::size_t index = IndexOf(word);
    Stream& stream = streams_[index];
    MpegFrameHeader& header = headers_[index];
    if (stream.most == 0) {
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(word >> 24U), static_cast<std::uint8_t>(word >> 16U),
            static_cast<std::uint8_t>(word >> 8U), static_cast<std::uint8_t>(word)};
        header = *ParseMpegFrameHeader(bytes);
        stream.least = static_cast<std::uint32_t>(LeastDistanceFor(header, 8));
        stream.most = static_cast<std::uint32_t>(LeastDistanceFor(header, 1001));
    }
    // The farthest distance whose header lies within the buffer.
    const std::uint64_t inBuffer = bufferEnd - offset - 4;
    const std::uint64_t last = std::min<std::uint64_t>(stream.most, inBuffer);
    const std::optional<std::uint64_t> next =
        stream.least <= last
            ? following_.Following(offset, offset + stream.least, offset + last + 1)
            : std::nullopt;
    if (!next) {
        return stream.most <= inBuffer || draining ? &none_ : nullptr;
    }
    if (*next - offset != stream.distance) {
        const std::uint64_t kbps = KbpsAt(header, *next - offset);
        stream.distance = static_cast<std::uint32_t>(*next - offset);
        stream.found.rate = header.layer == 3 && kbps > 640 ? 0 : static_cast<int>(kbps * 1000);
        stream.found.frameBytes = header.FrameBytesAt(stream.found.rate);
    }
    return &stream.found;
}

}  // namespace zorvel
