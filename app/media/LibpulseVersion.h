#pragma once

#include <optional>

namespace zorvel {

// The version of the libpulse that the process has loaded (PulseAudio's
// client library, which GStreamer's pulse plugin brings in with its first
// pulsesink), so that a mend of libpulse's faults acts only where they are.
// Nothing while no libpulse is loaded.
struct LibpulseVersion {
    int major = 0;
    int minor = 0;
};
std::optional<LibpulseVersion> LoadedLibpulseVersion();

// Whether the loaded libpulse is older than `major`; false when none is loaded.
bool LibpulseOlderThan(int major);

}  // namespace zorvel
