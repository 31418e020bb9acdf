#include "FollowingHeaders.h"

#include <algorithm>

#include "MpegFrameHeader.h"

namespace zorvel {

FollowingHeaders::FollowingHeaders(ForwardReader& reader, std::uint64_t audioEnd)
    : reader_(reader), audioEnd_(audioEnd), links_(kRing) {}

void FollowingHeaders::Restart(std::uint64_t at) {
    start_ = at;
    scanned_ = at;
    last_.fill(0);
    LinkOf(at) = 0;
}

bool FollowingHeaders::ScanUntilLinked(std::uint64_t at, std::uint64_t until) {
    // The bytes are looked at in runs the reader holds, each with the three
    // bytes after it, so that every header in it is whole.
    constexpr std::uint64_t kRun = 4096;
    const std::uint64_t wholeUntil = std::min(until, audioEnd_ >= 4 ? audioEnd_ - 3 : 0);
    while (LinkOf(at) == 0 && scanned_ < wholeUntil) {
        const std::uint64_t start = scanned_;
        const std::uint64_t runEnd = std::min(wholeUntil, start + kRun);
        const std::uint8_t* bytes = reader_.Peek(start, runEnd - start + 3);
        if (bytes == nullptr) {
            scanned_ = wholeUntil;  // the file is shorter than it said
            break;
        }
        // Each header is linked to the last of its stream, and becomes the last.
        std::uint16_t* links = links_.data();
        std::uint64_t* last = last_.data();
        for (std::uint64_t i = 0, n = runEnd - start; i < n; ++i) {
            if (bytes[i] != 0xFF) {
                continue;
            }
            const std::uint32_t word = HeaderWord(bytes + i);
            if (!IsFrameHeader(word)) {
                continue;
            }
            const std::uint64_t header = start + i;
            const std::uint64_t before = last[StreamKey(word)];
            links[header % kRing] = 0;
            if (before != 0 && header - (before - 1) < kRing) {
                links[(before - 1) % kRing] = static_cast<std::uint16_t>(header - (before - 1));
            }
            last[StreamKey(word)] = header + 1;
        }
        scanned_ = runEnd;
    }
    if (scanned_ >= wholeUntil) {
        scanned_ = std::max(scanned_, until);  // no header starts past wholeUntil
    }
    return LinkOf(at) != 0;
}

}  // namespace zorvel
