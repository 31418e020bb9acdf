#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace zorvel {

// How much of a file the walk below reads. It runs inside OPEN, so a huge or
// slow file must not hold it: a file whose frames fit `whole` is walked in
// full, and its length is that of the frames the decoder gets; a larger one
// is sampled, `sampled` bytes at most, and the stretches between estimated.
struct Mp3WalkLimits {
    std::uint64_t whole = std::uint64_t{256} << 20;
    std::uint64_t sampled = std::uint64_t{16} << 20;
};

// Length of an MPEG audio file from a walk over its frame headers (nothing is
// decoded), for files whose headers state no length. Nanoseconds; nothing when
// the file holds no frames, or once `stop` is asked for: the walk looks at it
// at least every 64 KiB it reads, and then ends at once.
std::optional<std::int64_t> Mp3DurationFromFrames(const std::string& fileName,
                                                  Mp3WalkLimits limits = {},
                                                  std::stop_token stop = {});

}  // namespace zorvel
