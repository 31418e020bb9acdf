#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvel {

// Length of an MPEG audio file from a walk over its frame headers (nothing is
// decoded), for files whose headers state no length. Nanoseconds; nothing when
// the file holds no frames.
std::optional<std::int64_t> Mp3DurationFromFrames(const std::string& fileName);

}  // namespace zorvel
