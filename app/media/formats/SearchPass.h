#pragma once

#include <cstdint>
#include <optional>

#include "ForwardReader.h"
#include "FreeRate.h"

namespace zorvel {

// The parser's search through bytes it does not take. Searching, the parser
// judges every header it meets, and most it rejects at once: no valid
// header, no believable free-format rate, or no header of its stream where
// its frame would end. Bytes strewn with headers (junk, or a file made to be
// slow) meet it every few bytes. This pass goes from header to header as
// the parser does, judging each from its four bytes and the one place its
// frame ends, and stops where FrameWalk::LookAt has more to judge.
class SearchPass {
public:
    SearchPass(ForwardReader& reader, FreeRateSearch& freeRates);

    // From `offset`, where the parser searches, the first place before `end`
    // that LookAt must judge, or `end`. Up to `end` the parser's buffer
    // holds `bufferBytes` from where it stands, and it does not drain; its
    // search for a header stops at `stretchEnd` (FrameWalk::LookAt).
    std::uint64_t Pass(std::uint64_t offset, std::uint64_t end, std::uint64_t bufferBytes,
                       std::uint64_t stretchEnd);

private:
    // Bytes [start, end) of the file, held by the reader.
    struct View {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        const std::uint8_t* bytes = nullptr;

        bool Holds(std::uint64_t offset, std::uint64_t count) const {
            return offset >= start && offset + count <= end;
        }
        const std::uint8_t* At(std::uint64_t offset) const { return bytes + (offset - start); }
    };
    View ViewFrom(std::uint64_t at, std::uint64_t limit);

    ForwardReader& reader_;
    FreeRateSearch& freeRates_;
};

}  // namespace zorvel
