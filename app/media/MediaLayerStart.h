#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "WhileWaiting.h"

namespace zorvel {

// GStreamer's start (InitMediaLayer) on a thread of its own. With a new or a
// stale registry (a first run, or after any upgrade of GStreamer's packages)
// GStreamer scans its plugins as it starts: half a second or more, which on
// the UI thread leaves the window unpainted. Started once the window shows,
// it is done before anyone reaches OPEN; an Open that comes sooner waits for
// it as for any other call into the media layer.
class MediaLayerStart {
public:
    MediaLayerStart();  // starts it
    // Waits at most a second for a start still under way (EXIT must end the
    // program within 2 s), then leaves the thread to finish on its own.
    ~MediaLayerStart();
    MediaLayerStart(const MediaLayerStart&) = delete;
    MediaLayerStart& operator=(const MediaLayerStart&) = delete;

    // Waits at most `limit` until the media layer stands started, serving
    // `whileWaiting` as every long wait does; false when it does not.
    bool WaitUntilStarted(std::chrono::milliseconds limit, const WhileWaiting& whileWaiting);

    struct Shared;  // between the caller and the thread

private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace zorvel
