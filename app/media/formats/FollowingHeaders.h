#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ForwardReader.h"

namespace zorvel {

// Where the next header of a stream lies, for the parser's search for a
// free-format frame's length: from a header, the first later one that shares
// its stream's fixed bits (a valid header, by IsFrameHeader) within the
// distance that search looks.
//
// Why a walk stays linear in the file's size, whatever the bytes: the parser
// searches byte by byte from every free-format header it meets, up to some
// 9 KB (until the rate the distance gives passes 1000 kbit/s); bytes strewn
// with such headers, none of them confirmed, cost it that search every few
// bytes. Here a forward scan looks at each byte of the file once, and links
// each header it passes to the one before of the same stream; a search then
// follows links, not bytes, and a link is seldom more than a step (headers
// of one stream closer than the least distance a search takes are skipped,
// a few at most). The scan goes only forwards, never further than the
// farthest a search from where the walk stands looks, and starts afresh only
// when asked from further back (a sampled window placed before the last):
// each byte costs a constant, however many headers the bytes hold.
class FollowingHeaders {
public:
    // How far the parser's search ever looks from a header: where the rate
    // the distance gives passes 1000 kbit/s at the lowest sample rate
    // (8 kHz, MPEG-2.5 layer II or III), and the next header's four bytes.
    static constexpr std::uint64_t kReach = 9016;

    // Headers end by `audioEnd`.
    FollowingHeaders(ForwardReader& reader, std::uint64_t audioEnd);

    // The first header of the stream of the valid header at `at` that starts
    // in [from, to), where at < from and to <= at + kReach; nothing when
    // there is none. A walk asks from headers further and further on; asked
    // from one before the last, it starts afresh.
    std::optional<std::uint64_t> Following(std::uint64_t at, std::uint64_t from, std::uint64_t to) {
        if (at < start_ || at >= scanned_ || scanned_ > at + kRing) {
            Restart(at);
        }
        for (std::uint64_t header = at; header < to;) {
            if (LinkOf(header) == 0 && !ScanUntilLinked(header, to)) {
                return std::nullopt;
            }
            header += LinkOf(header);
            if (header >= from) {
                return header < to ? std::optional(header) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    // How far the next header of its stream lies from the valid header at
    // `at`, when the scan has found it already; 0 otherwise.
    std::uint64_t KnownDistance(std::uint64_t at) const {
        return at >= start_ && at < scanned_ && scanned_ <= at + kRing ? links_[at % kRing] : 0;
    }

private:
    // Headers as far apart as the ring is long are never linked: a search
    // never looks that far.
    static constexpr std::uint64_t kRing = 1 << 14;
    static_assert(kRing > kReach);

    void Restart(std::uint64_t at);
    // Scans on until the header at `at` is linked to the next of its stream
    // (true), or every header before `until` is linked (false when the one
    // at `at` is not).
    bool ScanUntilLinked(std::uint64_t at, std::uint64_t until);
    std::uint16_t& LinkOf(std::uint64_t at) { return links_[at % kRing]; }

    ForwardReader& reader_;
    std::uint64_t audioEnd_;
    std::uint64_t start_ = 0;
    std::uint64_t scanned_ = 0;  // every header in [start_, scanned_) is linked
    // Where the last header of each stream (by StreamKey) lies, plus one; 0
    // for none since start_.
    std::array<std::uint64_t, 256> last_{};
    // For each header scanned, the distance to the next of its stream; 0
    // while none is found.
    std::vector<std::uint16_t> links_;
};

}  // namespace zorvel
