#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "GstHandles.h"

namespace zorvel {

// The pipeline's bus, read only on the calling thread. Every message popped is
// looked at, so an error or the end of the stream is never lost while waiting
// for something else.
class PipelineBus {
public:
    explicit PipelineBus(GstElement* pipeline);

    // Handles every message already posted.
    void Drain();
    // Handles messages until the pipeline completes an asynchronous state
    // change (true), an error arrives or the time is up (false).
    bool WaitAsyncDone(std::chrono::milliseconds limit);

    // The first error since the last call, in GStreamer's own words.
    std::optional<std::string> TakeError();
    // Whether the stream ended since the last call.
    bool TakeEndOfStream();

private:
    bool Handle(GstMessage* message);  // true for the pipeline's ASYNC_DONE

    GstElement* pipeline_;
    gst::Bus bus_;
    std::optional<std::string> error_;
    bool endOfStream_ = false;
};

}  // namespace zorvel
