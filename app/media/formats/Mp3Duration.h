#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvel {

// How much of a file the walk below reads at most. It runs inside OPEN, so a
// huge or slow file must not hold it: files whose frames fit are walked in
// full; larger ones are sampled and the stretches between samples estimated.
inline constexpr std::uint64_t kMp3WalkBudget = std::uint64_t{16} << 20;

// Length of an MPEG audio file from a walk over its frame headers (nothing is
// decoded), for files whose headers state no length. Nanoseconds; nothing when
// the file holds no frames.
std::optional<std::int64_t> Mp3DurationFromFrames(const std::string& fileName,
                                                  std::uint64_t readBudget = kMp3WalkBudget);

}  // namespace zorvel
