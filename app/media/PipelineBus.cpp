#include "PipelineBus.h"

#include <utility>

namespace zorvel {
namespace {

constexpr const char* kUnknownError = "Unknown error code";

std::string ErrorText(GstMessage* message) {
    GError* failure = nullptr;
    gst_message_parse_error(message, &failure, nullptr);
    gst::Error error(failure);
    if (!error || error->message == nullptr || error->message[0] == '\0') {
        return kUnknownError;
    }
    return error->message;
}

}  // namespace

PipelineBus::PipelineBus(GstElement* pipeline, WhileWaiting whileWaiting)
    : pipeline_(pipeline),
      whileWaiting_(std::move(whileWaiting)),
      bus_(gst::Bus::TakeRef(gst_element_get_bus(pipeline))) {}

void PipelineBus::Drain() {
    while (gst::Message message{gst_bus_pop(bus_.get())}) {
        Handle(message.get());
    }
}

bool PipelineBus::WaitAsyncDone(std::chrono::milliseconds limit) {
    bool done = false;
    WaitServing(
        [this, &done](std::chrono::milliseconds slice) {
            const std::optional<bool> taken = TakeAsyncDone(slice);
            done = taken.value_or(false);
            return taken.has_value();
        },
        limit, whileWaiting_);
    return done;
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
        if (message && Handle(message.get())) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> PipelineBus::TakeError() {
    std::optional<std::string> error;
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
                error_ = ErrorText(message);
            }
            return false;
        case GST_MESSAGE_EOS:
            endOfStream_ = true;
            return false;
        case GST_MESSAGE_ASYNC_DONE:
            return GST_MESSAGE_SRC(message) ==
                   static_cast<GstObject*>(static_cast<void*>(pipeline_));
        default:
            return false;
    }
}

}  // namespace zorvel
