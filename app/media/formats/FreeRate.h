#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "FollowingHeaders.h"
#include "ForwardReader.h"
#include "MpegFrameHeader.h"

namespace zorvel {

// A free-format frame's bit rate as GStreamer's MPEG audio parser finds it:
// from the distance to the next header of its stream. The parser tries every
// distance from 4 bytes on: the first header of the stream where the rate
// is 8 kbit/s or more gives the rate (a layer III rate above 640 gives up),
// and where the rate passes 1000 kbit/s without one the search ends. Here
// the headers of the stream are followed, not the bytes (FollowingHeaders).
class FreeRateSearch {
public:
    // Headers end by `audioEnd`.
    FreeRateSearch(ForwardReader& reader, std::uint64_t audioEnd);

    // What the parser makes of the free-format frame whose valid header
    // (`word`) is at `offset`, within its buffer [offset, bufferEnd).
    struct Found {
        int rate = 0;        // bits per second; 0 when there is none believable
        int frameBytes = 0;  // the frame at that rate; 0 when that is no length
    };
    // Null when the buffer is too short to tell (never once the parser
    // drains); valid until the next search.
    const Found* Find(std::uint64_t offset, std::uint32_t word, std::uint64_t bufferEnd,
                      bool draining) {
        // Bytes strewn with headers of one stream, as far apart every time,
        // ask the same again and again: the next header is the one the last
        // search of the stream found, as far away, within the buffer.
        const Stream& stream = streams_[IndexOf(word)];
        const std::uint64_t distance = following_.KnownDistance(offset);
        if (distance != 0 && distance == stream.distance && distance >= stream.least &&
            offset + distance + 4 <= bufferEnd) {
            return &stream.found;
        }
        return Search(offset, word, bufferEnd, draining);
    }

private:
    // What the search needs of the headers of one stream with one padding,
    // worked out once, and what the last distance gave: bytes strewn with
    // headers ask again and again.
    struct Stream {
        std::uint32_t least = 0;  // the distances where the rate reaches 8 kbit/s
        std::uint32_t most = 0;   // and where it passes 1000; 0 until worked out
        std::uint32_t distance = 0;
        Found found;
    };
    static std::size_t IndexOf(std::uint32_t word) {
        return std::size_t{StreamKey(word)} * 2 + (word >> 9U & 1U);
    }
    const Found* Search(std::uint64_t offset, std::uint32_t word, std::uint64_t bufferEnd,
                        bool draining);

    FollowingHeaders following_;
    // By StreamKey and padding.
    std::vector<Stream> streams_;
    std::vector<MpegFrameHeader> headers_;
    Found none_;
};

}  // namespace zorvel
