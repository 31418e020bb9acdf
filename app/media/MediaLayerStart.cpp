#include "MediaLayerStart.h"

#include <pthread.h>

#include <future>

#include "DecoderPolicy.h"

namespace zorvel {

using std::chrono_literals::operator""ms;

// Held by both sides, so that a thread left to finish has what it writes.
struct MediaLayerStart::Shared {
    std::promise<void> started;
    std::shared_future<void> done = started.get_future().share();
};

MediaLayerStart::MediaLayerStart() : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_] {
        InitMediaLayer();
        shared->started.set_value();
    });
    pthread_setname_np(thread_.native_handle(), "zorvel-start");
}

MediaLayerStart::~MediaLayerStart() {
    if (shared_->done.wait_for(1000ms) == std::future_status::ready) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

bool MediaLayerStart::WaitUntilStarted(std::chrono::milliseconds limit,
                                       const WhileWaiting& whileWaiting) {
    const std::shared_future<void>& done = shared_->done;
    return WaitServing(
        [&done](std::chrono::milliseconds slice) {
            return done.wait_for(slice) == std::future_status::ready;
        },
        limit, whileWaiting);
}

}  // namespace zorvel
