#include "PipelineThread.h"

#include <pthread.h>

#include <string>

#include "MediaDebug.h"

namespace zorvel {
namespace {

using std::chrono_literals::operator""ms;

// Closing a file waits this long for its pipeline to stop: EXIT must end the
// program within 2 s even while a sound server does not answer.
constexpr auto kTeardownLimit = 1000ms;

std::string NoResponseText(std::chrono::milliseconds limit) {
    const auto seconds = (limit.count() + 999) / 1000;
    return "The media device did not respond within " + std::to_string(seconds) + " s.";
}

}  // namespace

// Held by both the PipelineThread and its thread (a shared_ptr each), so it
// lives as long as the longer of them.
struct PipelineThread::Shared {
    std::mutex mutex;                        // guards jobs, ending and pipeline
    std::condition_variable wake;            // the thread's: a job came, or the end
    std::deque<std::function<void()>> jobs;  // posted by the caller, run and dropped by the thread
    bool ending = false;                     // set by the caller's destructor
    gst::Element pipeline;                   // adopted from the caller; released by the thread last
    std::promise<void> ended;                // set by the thread alone, as its last act
};

namespace {

void Serve(const std::shared_ptr<PipelineThread::Shared>& shared) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return !shared->jobs.empty() || shared->ending; });
            if (shared->jobs.empty()) {
                break;
            }
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        job();
    }
    gst::Element pipeline;
    {
        std::lock_guard lock(shared->mutex);
        pipeline = std::move(shared->pipeline);
    }
    if (pipeline) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
    pipeline.reset();
    shared->ended.set_value();
}

}  // namespace

PipelineThread::PipelineThread(WhileWaiting whileWaiting)
    : whileWaiting_(std::move(whileWaiting)), shared_(std::make_shared<Shared>()) {
    // The thread holds the shared part itself, so it may outlive this object.
    thread_ = std::thread([shared = shared_] { Serve(shared); });
    pthread_setname_np(thread_.native_handle(), "zorvel-device");
}

PipelineThread::~PipelineThread() {
    stop_.request_stop();
    std::future<void> ended = shared_->ended.get_future();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
    }
    shared_->wake.notify_one();
    if (!stuck_ && ended.wait_for(kTeardownLimit) == std::future_status::ready) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void PipelineThread::Adopt(gst::Element pipeline) {
    std::lock_guard lock(shared_->mutex);
    shared_->pipeline = std::move(pipeline);
}

void PipelineThread::Post(std::function<void()> job, std::chrono::milliseconds limit) {
    if (stuck_) {
        throw EPipelineStuck(NoResponseText(limit));
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back(std::move(job));
    }
    shared_->wake.notify_one();
}

void PipelineThread::GiveUp(std::chrono::milliseconds limit) {
    GST_CAT_WARNING(zorvel_debug, "a call did not return within %d ms: the pipeline is given up",
                    static_cast<int>(limit.count()));
    stuck_ = true;
    stop_.request_stop();
    throw EPipelineStuck(NoResponseText(limit));
}

}  // namespace zorvel
