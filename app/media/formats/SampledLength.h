#pragma once

#include <cstdint>

#include "FrameWalk.h"

namespace zorvel {

// The length of the frames in [start, end), too far apart to walk them all,
// from windows of them walked exactly and an estimate of the stretches
// between, reading about `budget` bytes. Seconds; not whole once the walk is
// asked to stop (it is looked at between windows).
double SampledSeconds(FrameWalk& walk, std::uint64_t start, std::uint64_t end,
                      std::uint64_t budget);

}  // namespace zorvel
