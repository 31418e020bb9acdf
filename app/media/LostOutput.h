#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "MediaMode.h"

namespace zorvel {

// A device whose output lost its sound server (or its sound card), as it
// stood: the sound stopped at `position`, and a device that played stands
// paused there. It answers for the device until a file is opened on the
// output afresh, which the next PLAY (or PAUSE, to resume) tries.
struct LostOutput {
    std::string fileName;
    std::int32_t length = 0;
    std::int32_t position = 0;
    MediaMode mode = MediaMode::Stopped;

    void Seek(std::int32_t to) { position = std::clamp(to, 0, length); }
    void Stop() { mode = MediaMode::Stopped; }
    // Whether PAUSE on it resumes (else it does nothing).
    bool Paused() const { return mode == MediaMode::Paused; }
};

}  // namespace zorvel
