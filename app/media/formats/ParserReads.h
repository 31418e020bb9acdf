#pragma once

#include <cstdint>

namespace zorvel {

// How GStreamer's MPEG audio parser reads a file when it pulls the data, as
// it does behind decodebin: through a cache of 64 KiB, refilled where it
// stands once less than 1 KiB of it is left or a buffer it wants reaches
// past it. What matters is when a pull comes back short: the parser then
// drains what is left and takes frames without checking the ones after them.
class ParserReads {
public:
    // The parser's stream ends at `end`.
    explicit ParserReads(std::uint64_t end) : end_(end) {}

    // A search for the next frame begins at `offset`.
    void StartScan(std::uint64_t offset);

    // The buffer the parser looks at next, from `offset`, `least` bytes
    // wanted at least: where it ends, and whether the parser drains.
    struct Buffer {
        std::uint64_t end;
        bool draining;
    };
    Buffer Pull(std::uint64_t offset, std::uint64_t least);
    // Up to where the cache as it stands serves a pull of `least` bytes:
    // before it, Pull hands out a buffer of that size and changes nothing.
    std::uint64_t ServedUntil(std::uint64_t least) const;

    // The parser found the buffer too short to judge a frame: it asks for more.
    void WantMore();

private:
    static constexpr std::uint64_t kCacheBytes = 64 << 10;
    static constexpr std::uint64_t kLowWater = 1 << 10;

    std::uint64_t end_;
    bool cached_ = false;
    std::uint64_t cacheStart_ = 0;
    std::uint64_t cacheEnd_ = 0;
    std::uint64_t wanted_ = kCacheBytes;
};

}  // namespace zorvel
