#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

#include "CallBound.h"
#include "Exception.h"
#include "GstHandles.h"
#include "WhileWaiting.h"

namespace zorvel {

// A call into the pipeline that did not return within its bound.
class EPipelineStuck : public EMCIDeviceError {
public:
    using EMCIDeviceError::EMCIDeviceError;
};

// The thread that makes every call into one pipeline. An element may block
// inside a call for as long as it likes (a sound server that stopped
// answering holds up a state change for good); the caller waits only until
// its bound, and from then on the pipeline is never touched again: the
// thread finishes that call on its own, then sets the pipeline to NULL and
// releases it, and ends. Neither waiting nor the process's exit depend on it.
class PipelineThread {
public:
    explicit PipelineThread(WhileWaiting whileWaiting);
    // Tears the adopted pipeline down on the thread, waiting at most a second;
    // a thread still busy then (or one given up) is left to finish on its own.
    ~PipelineThread();
    PipelineThread(const PipelineThread&) = delete;
    PipelineThread& operator=(const PipelineThread&) = delete;

    // The pipeline this thread sets to NULL and releases when it ends.
    void Adopt(gst::Element pipeline);

    // Runs `call` on the thread and returns what it returns (or raises what it
    // raises). Raises EPipelineStuck when it has not returned within what is
    // left of `bound`, and at once on every call after that. A long wait
    // serves `whileWaiting`.
    // `call` may outlive the caller's wait, so it must own what it uses, with
    // one exception: raw pointers into the adopted pipeline (its elements) are
    // safe, because the thread releases the pipeline only once its queue has
    // drained, after every call posted to it has run.
    template <typename Call>
    auto Run(Call call, const CallBound& bound) -> std::invoke_result_t<Call> {
        using Result = std::invoke_result_t<Call>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(call));
        std::future<Result> result = task->get_future();
        Post([task] { (*task)(); }, bound.Whole());
        const bool returned = WaitServing(
            [&result](std::chrono::milliseconds slice) {
                return result.wait_for(slice) == std::future_status::ready;
            },
            bound.Left(), whileWaiting_);
        if (!returned) {
            GiveUp(bound.Whole());
        }
        return result.get();
    }

    bool Stuck() const { return stuck_; }
    // Asked to stop once the thread is given up or ends: a call whose work
    // may take long (reading a whole file) checks it, so that a call its
    // caller gave up leaves nothing running behind it.
    std::stop_token StopToken() const { return stop_.get_token(); }
    // Gives the pipeline up as one that did not answer within `bound` (a wait
    // of the caller's that ran out): raises EPipelineStuck, as a call would.
    [[noreturn]] void GiveUp(std::chrono::milliseconds bound);

    struct Shared;  // between the caller and the thread

private:
    void Post(std::function<void()> job, std::chrono::milliseconds limit);

    WhileWaiting whileWaiting_;
    std::shared_ptr<Shared> shared_;
    std::stop_source stop_;
    std::thread thread_;
    bool stuck_ = false;
};

}  // namespace zorvel
