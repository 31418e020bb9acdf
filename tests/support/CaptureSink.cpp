#include "CaptureSink.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "GstHandles.h"

namespace zorvel::testing {

struct CaptureSink::State {
    mutable std::mutex mutex;
    mutable std::condition_variable grown;
    std::vector<std::int16_t> samples;
    int liveSinks = 0;
};

namespace {

using State = CaptureSink::State;

GstFlowReturn OnNewSample(GstAppSink* sink, gpointer data) {
    auto* state = static_cast<State*>(data);
    gst::Sample sample(gst_app_sink_pull_sample(sink));
    if (!sample) {
        return GST_FLOW_OK;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        return GST_FLOW_OK;
    }
    {
        std::lock_guard lock(state->mutex);
        const std::size_t count = map.size / sizeof(std::int16_t);
        const std::size_t at = state->samples.size();
        state->samples.resize(at + count);
        std::memcpy(state->samples.data() + at, map.data, count * sizeof(std::int16_t));
    }
    gst_buffer_unmap(buffer, &map);
    state->grown.notify_all();
    return GST_FLOW_OK;
}

// Each sink holds the capture's state alive until the sink itself goes.
void OnSinkGone(gpointer data) {
    auto* held = static_cast<std::shared_ptr<State>*>(data);
    {
        std::lock_guard lock((*held)->mutex);
        --(*held)->liveSinks;
    }
    delete held;
}

GstElement* MakeCaptureElement(const std::shared_ptr<State>& state) {
    GstElement* element = gst_element_factory_make("appsink", nullptr);
    gst::Caps caps(
        gst_caps_from_string("audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved"));
    g_object_set(element, "caps", caps.get(), "sync", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    {
        std::lock_guard lock(state->mutex);
        ++state->liveSinks;
    }
    auto* held = new std::shared_ptr<State>(state);
    gst_app_sink_set_callbacks(reinterpret_cast<GstAppSink*>(element), &callbacks, held->get(),
                               nullptr);
    g_object_set_data_full(G_OBJECT(element), "zorvel-capture", held, OnSinkGone);
    return element;
}

}  // namespace

CaptureSink::CaptureSink() : state_(std::make_shared<State>()) {}

AudioSinkFactory CaptureSink::Factory() const {
    return [state = state_] { return MakeCaptureElement(state); };
}

std::size_t CaptureSink::Frames() const {
    std::lock_guard lock(state_->mutex);
    return state_->samples.size() / kCaptureChannels;
}

std::vector<std::int16_t> CaptureSink::Samples() const {
    std::lock_guard lock(state_->mutex);
    return state_->samples;
}

void CaptureSink::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->samples.clear();
}

bool CaptureSink::WaitForFrames(std::size_t frames, std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->mutex);
    return state_->grown.wait_for(
        lock, limit, [&] { return state_->samples.size() / kCaptureChannels >= frames; });
}

int CaptureSink::LiveSinks() const {
    std::lock_guard lock(state_->mutex);
    return state_->liveSinks;
}

AudioSinkFactory RealTimeSink() {
    return [] {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", TRUE, nullptr);
        return sink;
    };
}

}  // namespace zorvel::testing
