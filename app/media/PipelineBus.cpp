/*
 * Pops messages off the pipeline's bus and sorts them into what the caller asks for later. Drain
 * and WaitAsyncDone both feed Handle, which keeps the first error, the end of stream and the
 * missing plug-in notes; TakeError and TakeEndOfStream hand out the first two and clear them. A
 * held error ends a wait at once, so it must be taken before the next wait can succeed.
 */
#include "PipelineBus.h"

#include "ErrorText.h"
#include "MediaDebug.h"

#include <utility>

namespace zorvel {

namespace {

// Matches elements inside the sink too, since the output may be a bin; a resource error from
// elsewhere, such as an unreadable file, does not count.
bool OutputLost(GstMessage* error, GstElement* output) {
    GError* raw = nullptr;
    gst_message_parse_error(error, &raw, nullptr);
    const gst::Error parsed(raw);
    GstObject* source = GST_MESSAGE_SRC(error);
    GstObject* sink = static_cast<GstObject*>(static_cast<void*>(output));
    return parsed && parsed->domain == GST_RESOURCE_ERROR &&
           (source == sink || gst_object_has_as_ancestor(source, sink));
}

}  // namespace

PipelineBus::PipelineBus(GstElement* pipeline, GstElement* output, WhileWaiting whileWaiting)
    : pipeline_(pipeline),
      output_(output),
      whileWaiting_(std::move(whileWaiting)),
      bus_(gst::Bus::TakeRef(gst_element_get_bus(pipeline))) {}

void PipelineBus::Drain() {
    // An ASYNC_DONE popped here is dropped, so a drain between a state change and its wait can
    // lose the completion.
    while (gst::Message message{gst_bus_pop(bus_.get())}) {
        Handle(message.get());
    }
}

PipelineBus::Wait PipelineBus::WaitAsyncDone(std::chrono::milliseconds limit) {
    const auto started = std::chrono::steady_clock::now();
    bool done = false;
    WaitServing(
        [this, &done](std::chrono::milliseconds slice) {
            // Nothing means the slice ran out and the wait goes on; false, for an error, ends it
            // with done unset.
            const std::optional<bool> taken = TakeAsyncDone(slice);
            done = taken.value_or(false);
            return taken.has_value();
        },
        limit, whileWaiting_);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    GST_CAT_DEBUG(zorvel_debug, "waited %.1f ms of %d for the pipeline: %s",
                  static_cast<double>(took.count()) / 1000.0, static_cast<int>(limit.count()),
                  done     ? "done"
                  : error_ ? "error"
                           : "no answer");
    if (done) {
        return Wait::kDone;
    }
    return error_ ? Wait::kError : Wait::kNoAnswer;
}

std::optional<bool> PipelineBus::TakeAsyncDone(std::chrono::milliseconds slice) {
    const auto deadline = std::chrono::steady_clock::now() + slice;
    while (!error_) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return std::nullopt;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(left);
        gst::Message message{
            gst_bus_timed_pop(bus_.get(), static_cast<GstClockTime>(wait.count()))};
        // Other messages do not restart the slice: one arriving 20 ms into 50 leaves 30 ms to
        // wait.
        if (message && Handle(message.get())) {
            return true;
        }
    }
    return false;
}

std::optional<PipelineBus::Error> PipelineBus::TakeError() {
    std::optional<Error> error;
    // Swapping leaves error_ empty, where a plain move would leave it engaged and block later
    // errors.
    error.swap(error_);
    return error;
}

bool PipelineBus::TakeEndOfStream() {
    const bool ended = endOfStream_;
    endOfStream_ = false;
    return ended;
}

bool PipelineBus::Handle(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            if (!error_) {
                error_ = Error{missing_.Explain(message, ErrorText(message)),
                               OutputLost(message, output_)};
            }
            return false;
        case GST_MESSAGE_ELEMENT:
            missing_.Note(message);
            return false;
        case GST_MESSAGE_EOS:
            endOfStream_ = true;
            return false;
        case GST_MESSAGE_ASYNC_DONE:
            // An ASYNC_DONE from an element inside the pipeline does not mean the whole pipeline
            // is done.
            return GST_MESSAGE_SRC(message) ==
                   static_cast<GstObject*>(static_cast<void*>(pipeline_));
        default:
            return false;
    }
}

}  // namespace zorvel
