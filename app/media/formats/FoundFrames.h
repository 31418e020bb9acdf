#pragma once

#include <cstdint>
#include <optional>

#include "FrameTime.h"
#include "MpegFrameHeader.h"

namespace zorvel {

// The frames a walk found in one stretch [from, to) of a file: those that
// start in it.
struct FoundFrames {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    FrameTime time;
    std::uint64_t bytes = 0;
    std::uint64_t first = 0;  // where the first frame starts
    std::uint64_t end = 0;    // where the last one ends

    void Add(std::uint64_t offset, const MpegFrameHeader& header);
    bool Empty() const { return bytes == 0; }
};

// What the decoder makes of the frames the parser hands it, as a walk takes
// them one after another.
struct HeardFrames {
    struct Frame {
        std::uint64_t offset;
        MpegFrameHeader header;
    };
    FoundFrames found;
    std::optional<Frame> held;

    // `afterSearch`: the parser found the frame by searching (not the
    // stream's first).
    void Take(std::uint64_t offset, const MpegFrameHeader& header, bool afterSearch);
    // `streamEnds`: no frame follows the last one taken.
    void End(bool streamEnds);
};

}  // namespace zorvel
