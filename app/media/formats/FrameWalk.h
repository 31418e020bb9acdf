#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>

#include "ForwardReader.h"
#include "FoundFrames.h"
#include "FreeRate.h"
#include "MpegFrameHeader.h"
#include "ParserReads.h"
#include "SearchPass.h"

namespace zorvel {

// The longest MPEG audio frame (layer II, 160 kbit/s at 8 kHz, padded): a
// frame that starts in a stretch may end this far past it.
inline constexpr std::uint64_t kLongestFrame = 2881;

// Walks frames from header to header as GStreamer's MPEG audio parser takes
// them, so that it counts what the decoder is given: a frame in the format
// of the one before is taken as it comes; one found by searching, or one
// that changes the sample rate, version, layer or channels, only when the
// next two frames confirm it, or, once the parser drains the end of the
// file, only when it keeps the format. Every frame counts at its own rate.
// Frames holding an encoder's Xing/Info header are bookkeeping, not sound,
// and what the decoder drops is not counted either (HeardFrames). Searching,
// it passes over what the parser rejects at once (SearchPass), and a
// free-format frame's rate comes from following the headers of its stream
// (FreeRateSearch): each byte costs a constant, whatever the bytes.
class FrameWalk {
public:
    // Frames end by `audioEnd`, where the file's end tags begin. A walk
    // ends early once `stop` is asked for (at least every 64 KiB).
    FrameWalk(ForwardReader& reader, std::uint64_t audioEnd, std::stop_token stop = {});
    FrameWalk(const FrameWalk&) = delete;
    FrameWalk& operator=(const FrameWalk&) = delete;

    // The frames that start in [from, to), the parser starting afresh at
    // `from`; `inStep` when a frame of the last format taken starts there.
    FoundFrames Walk(std::uint64_t from, std::uint64_t to, bool inStep);

    // Whether any frame was taken so far.
    bool FoundAny() const { return foundAny_; }
    // Whether the walk was asked to stop: what it found since is not whole.
    bool Stopped() const { return stop_.stop_requested(); }

    // What the parser carries from frame to frame: the format of the last
    // frame taken, and the rate of the free-format frames in step. A walk
    // goes on with what it is given (what it carries after the frames
    // before its stretch).
    struct Carried {
        std::optional<MpegFrameHeader> format;
        int freeRate = 0;
    };
    Carried Carries() const { return {format_, freeRate_}; }
    void CarryOn(const Carried& carried) {
        format_ = carried.format;
        freeRate_ = carried.freeRate;
    }

private:
    // What the parser does with the buffer [offset, bufferEnd).
    struct Look {
        enum { kSkip, kWantMore, kFrame } outcome;
        std::uint64_t bytes = 0;  // skipped, or wanted at least
        std::optional<MpegFrameHeader> frame;
    };
    Look LookAt(std::uint64_t offset, ParserReads::Buffer buffer, bool searching,
                std::uint64_t stretchEnd);
    bool IsSyncAt(std::uint64_t offset);
    std::uint64_t PassRejected(std::uint64_t offset, std::uint64_t to, std::uint64_t least,
                               ParserReads& reads);
    std::optional<MpegFrameHeader> HeaderAt(std::uint64_t offset);
    Look Confirm(std::uint64_t offset, const MpegFrameHeader& header, std::uint64_t bufferEnd);
    bool IsInfoFrame(std::uint64_t offset, const MpegFrameHeader& header);

    ForwardReader& reader_;
    std::uint64_t audioEnd_;
    FreeRateSearch freeRates_;
    SearchPass search_;
    std::stop_token stop_;
    std::optional<MpegFrameHeader> format_;  // of the frame taken last
    int freeRate_ = 0;                       // bits per second of the free-format frames in step
    bool foundAny_ = false;
};

}  // namespace zorvel
