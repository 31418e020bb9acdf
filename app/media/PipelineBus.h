#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "GstHandles.h"
#include "MissingPlugins.h"
#include "WhileWaiting.h"

namespace zorvel {

// The pipeline's bus, read only on the calling thread. Every message popped is
// looked at, so an error or the end of the stream is never lost while waiting
// for something else.
class PipelineBus {
public:
    // `output` is the pipeline's sink, to tell its errors apart.
    PipelineBus(GstElement* pipeline, GstElement* output, WhileWaiting whileWaiting);

    // Handles every message already posted.
    void Drain();
    enum class Wait { kDone, kError, kNoAnswer };
    // Handles messages until the pipeline completes an asynchronous state
    // change, an error arrives or the time is up.
    Wait WaitAsyncDone(std::chrono::milliseconds limit);

    struct Error {
        std::string text;  // in GStreamer's own words
        // The output lost its device or sound server (a resource error of
        // the sink's own), as when the server ends.
        bool outputLost;
    };
    // The first error since the last call.
    std::optional<Error> TakeError();
    // Whether the stream ended since the last call.
    bool TakeEndOfStream();

private:
    bool Handle(GstMessage* message);  // true for the pipeline's ASYNC_DONE
    // Like WaitAsyncDone, for at most `slice`; nothing when it ran out.
    std::optional<bool> TakeAsyncDone(std::chrono::milliseconds slice);

    GstElement* pipeline_;
    GstElement* output_;
    WhileWaiting whileWaiting_;
    gst::Bus bus_;
    MissingPlugins missing_;
    std::optional<Error> error_;
    bool endOfStream_ = false;
};

}  // namespace zorvel
