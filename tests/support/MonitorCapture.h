#pragma once

// What a private sound server's null sink plays, recorded at its monitor for
// as long as this lives, with when each sample was heard.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "GstHandles.h"

namespace zorvel::testing {

class PrivatePulse;

class MonitorCapture {
public:
    using Clock = std::chrono::steady_clock;

    // Starts recording with a short latency: without such a listener the
    // null sink takes its sound in big chunks, and the stream's clock with it.
    // Waits until the server has settled on the listener's latency.
    explicit MonitorCapture(const PrivatePulse& server);
    ~MonitorCapture();
    MonitorCapture(const MonitorCapture&) = delete;
    MonitorCapture& operator=(const MonitorCapture&) = delete;

    bool Recording() const { return static_cast<bool>(pipeline_); }

    // How long after `from` the first sound (not near silence) was heard,
    // waiting at most `limit` for it; nothing when none came.
    std::optional<std::chrono::milliseconds> FirstSoundAfter(Clock::time_point from,
                                                             std::chrono::milliseconds limit);
    // How long after `from` the last sound was heard, watched for `watch`;
    // nothing when it was silent all along.
    std::optional<std::chrono::milliseconds> LastSoundAfter(Clock::time_point from,
                                                            std::chrono::milliseconds watch);
    // `seconds` of what was heard from `from` on (interleaved S16, 44.1 kHz
    // stereo), waiting until it is there.
    std::vector<std::int16_t> HeardFrom(Clock::time_point from, double seconds);

    struct Tape;

private:
    std::shared_ptr<Tape> recording_;
    gst::Element pipeline_;
};

}  // namespace zorvel::testing
