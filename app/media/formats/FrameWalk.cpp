#include "FrameWalk.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorvel {
namespace {

// The parser's own numbers: the smallest buffer it looks at; how many frames
// in a row, the one found included, make a header found by searching or a
// change of format believable; how far it steps past one they do not.
constexpr std::uint64_t kLeastBuffer = 6;
constexpr int kConfirmingFrames = 3;
constexpr std::uint64_t kStepAfterUnconfirmed = 2;
constexpr std::uint64_t kHeaderBytes = 4;
// How far a walk goes between looks at whether it is to stop (a pull of the
// parser's).
constexpr std::uint64_t kStopCheckBytes = 64 << 10;

}  // namespace

FrameWalk::FrameWalk(ForwardReader& reader, std::uint64_t audioEnd, std::stop_token stop)
    : reader_(reader),
      audioEnd_(audioEnd),
      freeRates_(reader, audioEnd),
      search_(reader, freeRates_),
      stop_(std::move(stop)) {}

std::optional<MpegFrameHeader> FrameWalk::HeaderAt(std::uint64_t offset) {
    const std::uint8_t* bytes =
        offset + kHeaderBytes > audioEnd_ ? nullptr : reader_.Peek(offset, kHeaderBytes);
    return bytes == nullptr ? std::nullopt : ParseMpegFrameHeader(bytes);
}

bool FrameWalk::IsSyncAt(std::uint64_t offset) {
    const std::uint8_t* bytes =
        offset + kHeaderBytes > audioEnd_ ? nullptr : reader_.Peek(offset, kHeaderBytes);
    return bytes != nullptr && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// The frames after it must share the stream's fixed bits with `header`,
// within the buffer the parser has.
FrameWalk::Look FrameWalk::Confirm(std::uint64_t offset, const MpegFrameHeader& header,
                                   std::uint64_t bufferEnd) {
    std::uint64_t next = offset + static_cast<std::uint64_t>(header.frameBytes);
    for (int found = 1; found < kConfirmingFrames; ++found) {
        if (next + kHeaderBytes > bufferEnd) {
            return {Look::kWantMore, next + kHeaderBytes - offset, std::nullopt};
        }
        const auto following = HeaderAt(next);
        const int bytes = !following                  ? 0
                          : following->frameBytes > 0 ? following->frameBytes
                                                      : following->FrameBytesAt(freeRate_);
        if (bytes == 0 || !header.SameStream(following->word)) {
            return {Look::kSkip, kStepAfterUnconfirmed, std::nullopt};
        }
        next += static_cast<std::uint64_t>(bytes);
    }
    return {Look::kFrame, 0, header};
}

FrameWalk::Look FrameWalk::LookAt(std::uint64_t offset, ParserReads::Buffer buffer, bool searching,
                                  std::uint64_t stretchEnd) {
    const std::uint64_t size = buffer.end - offset;
    if (size < kLeastBuffer) {
        return {Look::kSkip, 1, std::nullopt};
    }
    // A header the parser would find past the stretch starts none of its
    // frames: the search need not go there. (In step, one starts right here.)
    const std::uint64_t searchEnd = std::min(buffer.end, stretchEnd + kHeaderBytes - 1);
    const std::optional<std::uint64_t> sync =
        IsSyncAt(offset) ? std::optional(offset) : reader_.FrameSync(offset, searchEnd);
    if (!sync) {
        return {Look::kSkip, std::max<std::uint64_t>(searchEnd - offset, 4) - (kHeaderBytes - 1),
                std::nullopt};
    }
    if (*sync > offset) {
        return {Look::kSkip, *sync - offset, std::nullopt};
    }
    auto header = HeaderAt(offset);
    if (!header) {
        return {Look::kSkip, 1, std::nullopt};
    }
    if (searching) {
        freeRate_ = 0;
    }
    if (header->frameBytes == 0) {
        header->frameBytes = header->FrameBytesAt(freeRate_);
    }
    if (header->frameBytes == 0) {
        const FreeRateSearch::Found* free =
            freeRates_.Find(offset, header->word, buffer.end, buffer.draining);
        if (free == nullptr) {
            return {Look::kWantMore, 0, std::nullopt};
        }
        freeRate_ = free->rate;
        header->frameBytes = free->frameBytes;
        if (header->frameBytes == 0) {
            return {Look::kSkip, 1, std::nullopt};
        }
    }
    const bool changes = !format_ || !header->SameFormat(*format_);
    if (!buffer.draining && (searching || changes)) {
        return Confirm(offset, *header, buffer.end);
    }
    if (buffer.draining && searching && changes && format_) {
        return {Look::kSkip, kStepAfterUnconfirmed, std::nullopt};
    }
    return {Look::kFrame, 0, header};
}

// The parser drops a frame that holds an encoder's Xing or Info header where
// the side information would start: bookkeeping, not sound.
bool FrameWalk::IsInfoFrame(std::uint64_t offset, const MpegFrameHeader& header) {
    const bool mono = header.channels == 1;
    const std::uint64_t sideInfo = header.version == 10 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const std::uint64_t at = offset + kHeaderBytes + sideInfo;
    const std::uint8_t* id = at + 4 <= offset + static_cast<std::uint64_t>(header.frameBytes)
                                 ? reader_.Peek(at, 4)
                                 : nullptr;
    return id != nullptr && (id[0] == 'X' || id[0] == 'I') &&
           (std::memcmp(id, "Xing", 4) == 0 || std::memcmp(id, "Info", 4) == 0);
}

// Searching, past what the parser rejects at once, as far as its buffer
// stays as it is.
std::uint64_t FrameWalk::PassRejected(std::uint64_t offset, std::uint64_t to, std::uint64_t least,
                                      ParserReads& reads) {
    const ParserReads::Buffer buffer = reads.Pull(offset, least);
    if (buffer.draining) {
        return offset;
    }
    return search_.Pass(offset, std::min(to, reads.ServedUntil(least)), buffer.end - offset, to);
}

FoundFrames FrameWalk::Walk(std::uint64_t from, std::uint64_t to, bool inStep) {
    // The last frame that starts in the stretch, and the two that confirm it.
    reader_.ReadAheadTo(std::min(to + 2 * kLongestFrame + kHeaderBytes, audioEnd_));
    ParserReads reads(audioEnd_);
    HeardFrames heard;
    heard.found.from = from;
    heard.found.to = to;
    std::uint64_t least = kLeastBuffer;
    bool searching = !inStep;
    std::uint64_t offset = from;
    reads.StartScan(offset);
    bool ended = false;
    std::uint64_t checkStopAt = offset;
    while (offset < to) {
        if (offset >= checkStopAt) {
            if (stop_.stop_requested()) {
                break;
            }
            checkStopAt = offset + kStopCheckBytes;
        }
        if (searching) {
            offset = PassRejected(offset, to, least, reads);
            if (offset >= to) {
                break;
            }
        }
        const ParserReads::Buffer buffer = reads.Pull(offset, least);
        const Look look = LookAt(offset, buffer, searching, to);
        if (look.outcome == Look::kSkip) {
            offset += look.bytes;
            searching = true;
            continue;
        }
        if (look.outcome == Look::kWantMore) {
            ended = buffer.draining;
            if (ended) {
                break;
            }
            least = look.bytes;
            reads.WantMore();
            continue;
        }
        const MpegFrameHeader& header = *look.frame;
        const std::uint64_t next = offset + static_cast<std::uint64_t>(header.frameBytes);
        if (next > audioEnd_) {
            ended = true;
            break;  // a frame cut short by the end of the file is not heard
        }
        const bool first = !format_;
        format_ = header;
        foundAny_ = true;
        if (!IsInfoFrame(offset, header)) {
            heard.Take(offset, header, searching && !first);
        }
        least = kLeastBuffer;
        searching = false;
        offset = next;
        reads.StartScan(offset);
    }
    heard.End(ended || offset >= audioEnd_);
    return heard.found;
}

}  // namespace zorvel
