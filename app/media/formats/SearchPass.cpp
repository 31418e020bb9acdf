#include "SearchPass.h"

#include <algorithm>

namespace zorvel {
namespace {

// As FrameWalk::LookAt has them.
constexpr std::uint64_t kLeastBuffer = 6;
constexpr std::uint64_t kStepAfterUnconfirmed = 2;
constexpr std::uint64_t kHeaderBytes = 4;
// How far the search for the next sync looks in place before it asks the
// reader.
constexpr std::uint64_t kNear = 8;

// Eleven set bits, where a header could start.
bool IsSync(const std::uint8_t* bytes) {
    return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

}  // namespace

SearchPass::SearchPass(ForwardReader& reader, FreeRateSearch& freeRates)
    : reader_(reader), freeRates_(freeRates) {}

// The bytes from `at` up to `limit`, or up to where the reader reads ahead
// if that is sooner, held in place.
SearchPass::View SearchPass::ViewFrom(std::uint64_t at, std::uint64_t limit) {
    const std::uint64_t end =
        std::min(limit, std::max(reader_.ReadsAheadTo(), at + 2 * kHeaderBytes));
    const std::uint8_t* bytes = end > at ? reader_.Peek(at, end - at) : nullptr;
    return bytes == nullptr ? View{} : View{at, end, bytes};
}

std::uint64_t SearchPass::Pass(std::uint64_t offset, std::uint64_t end, std::uint64_t bufferBytes,
                               std::uint64_t stretchEnd) {
    if (bufferBytes < kLeastBuffer) {
        return offset;
    }
    // Bytes are looked at in place while the reader holds them; whatever
    // else reads through the reader may move them.
    View view;
    std::uint64_t at = offset;
    while (at < end) {
        if (!view.Holds(at, kHeaderBytes)) {
            view = ViewFrom(at, at + bufferBytes);
            if (!view.Holds(at, kHeaderBytes)) {
                return at;
            }
        }
        const std::uint8_t* bytes = view.At(at);
        if (!IsSync(bytes)) {
            // To the next place a header could start, as LookAt finds it;
            // with none, as far as the parser then skips. The next few
            // bytes are looked at first, in place: in bytes strewn with
            // headers, the next one is seldom far.
            const std::uint64_t searchEnd =
                std::min(at + bufferBytes, stretchEnd + kHeaderBytes - 1);
            const std::uint64_t nearEnd =
                std::min(std::min(at + kNear, searchEnd - (kHeaderBytes - 1)), view.end - 1);
            std::uint64_t near = at + 1;
            while (near < nearEnd && !IsSync(view.At(near))) {
                ++near;
            }
            if (near < nearEnd) {
                at = near;
                continue;
            }
            view = {};  // the reader may move its bytes
            const std::optional<std::uint64_t> sync =
                reader_.FrameSync(std::max(near, at + 1), searchEnd);
            at =
                sync ? *sync : at + std::max<std::uint64_t>(searchEnd - at, 4) - (kHeaderBytes - 1);
            continue;
        }
        const std::uint32_t word = HeaderWord(bytes);
        if (!IsFrameHeader(word)) {
            ++at;
            continue;
        }
        // A free-format header (bit rate index 0) gets its length from the
        // next header of its stream.
        int frameBytes = (word >> 12U & 0xFU) != 0 ? FixedFrameBytes(word) : 0;
        if (frameBytes == 0) {
            const FreeRateSearch::Found* free = freeRates_.Find(at, word, at + bufferBytes, false);
            view.bytes = reader_.Held(view.start, view.end - view.start);
            if (view.bytes == nullptr) {
                view = {};
            }
            if (free == nullptr) {
                return at;
            }
            if (free->frameBytes == 0) {
                ++at;
                continue;
            }
            frameBytes = free->frameBytes;
        }
        // The first of the frames that would confirm it must share the
        // stream's fixed bits: where one might, LookAt judges.
        const std::uint64_t next = at + static_cast<std::uint64_t>(frameBytes);
        if (next + kHeaderBytes > at + bufferBytes) {
            return at;
        }
        if (!view.Holds(next, kHeaderBytes)) {
            view = ViewFrom(at, at + bufferBytes);
        }
        const std::uint8_t* following = view.Holds(next, kHeaderBytes) ? view.At(next) : nullptr;
        if (following == nullptr) {
            following = reader_.Peek(next, kHeaderBytes);
            view = {};  // the reader may have moved its bytes
        }
        if (following == nullptr || (IsSync(following) && IsFrameHeader(HeaderWord(following)) &&
                                     StreamKey(HeaderWord(following)) == StreamKey(word))) {
            return at;
        }
        at += kStepAfterUnconfirmed;
    }
    return at;
}

}  // namespace zorvel
