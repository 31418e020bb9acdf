#include "FoundFrames.h"

namespace zorvel {

void FoundFrames::Add(std::uint64_t offset, const MpegFrameHeader& header) {
    if (bytes == 0) {
        first = offset;
    }
    time += FrameTime::Of(header.samples, header.sampleRate);
    bytes += static_cast<std::uint64_t>(header.frameBytes);
    end = offset + static_cast<std::uint64_t>(header.frameBytes);
}

// What the decoder makes of the frames the parser hands it. It starts afresh
// at each frame the parser found by searching (the stream is discontinuous
// there), and mpg123 holds the first frame after that until the next one
// comes: when that one too was found by searching, or none comes, the held
// frame is never heard. The stream's first frame is heard either way.
void HeardFrames::Take(std::uint64_t offset, const MpegFrameHeader& header, bool afterSearch) {
    if (held && !afterSearch) {
        found.Add(held->offset, held->header);
    }
    held.reset();
    if (afterSearch) {
        held = Frame{offset, header};
    } else {
        found.Add(offset, header);
    }
}

void HeardFrames::End(bool streamEnds) {
    if (held && !streamEnds) {
        found.Add(held->offset, held->header);  // more follows beyond the stretch
    }
    held.reset();
}

}  // namespace zorvel
