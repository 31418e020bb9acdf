/*
 * Records a PulseAudio monitor through a GStreamer pipeline and tells when sound was heard in it.
 * The pipeline's streaming thread runs OnSample, which appends each block and its arrival time to
 * the shared Tape and wakes waiters. The query methods lock the same Tape, build a Timeline to
 * turn clock times into frame numbers, and then scan or copy the samples. The clock is worked out
 * afresh from recent deliveries, so a frame's time can shift a little from one Timeline to the
 * next.
 */
#include "MonitorCapture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "PrivatePulse.h"
#include "ToneAnalysis.h"

namespace zorvel::testing {

using Clock = MonitorCapture::Clock;

// The mutex guards both vectors. Frames and Began take no lock themselves, so the caller must
// already hold it.
struct MonitorCapture::Tape {
    struct Delivery {
        Clock::time_point at;
        std::size_t endFrame;  // frames recorded once it was in
    };

    mutable std::mutex mutex;
    std::condition_variable grown;
    std::vector<std::int16_t> samples;
    std::vector<Delivery> deliveries;

    std::size_t Frames() const { return samples.size() / kCaptureChannels; }

    // The null sink hands each block to its monitor as the block starts to
    // play, so a delivery's arrival less the time of the frames before its
    // end is when the recording began, late by however long the delivery
    // took; the tenth percentile of the last few hundred is the recording's
    // clock.
    Clock::time_point Began() const {
        constexpr std::size_t kDeliveries = 300;
        std::vector<Clock::time_point> starts;
        const std::size_t first =
            deliveries.size() > kDeliveries ? deliveries.size() - kDeliveries : 0;
        for (std::size_t i = first; i < deliveries.size(); ++i) {
            // A delivery that came at 10.050 s and ended at frame 2205 puts the start at 10.000 s,
            // since 2205 frames last 50 ms at 44100 Hz.
            starts.push_back(deliveries[i].at - ToDuration(deliveries[i].endFrame));
        }
        // With nothing recorded the start is now, so FrameAt gives frame 0 for a time already
        // past.
        if (starts.empty()) {
            return Clock::now();
        }
        // With 300 starts this is index 30; with fewer than ten it is index 0, the earliest.
        // nth_element sorts only as far as needed to put the right value there.
        const auto tenth = starts.begin() + static_cast<std::ptrdiff_t>(starts.size() / 10);
        std::nth_element(starts.begin(), tenth, starts.end());
        return *tenth;
    }

    static Clock::duration ToDuration(std::size_t frames) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(frames) / kCaptureRate));
    }
};

// Frames and times of one recording, on its clock as it stood when asked.
struct Timeline {
    explicit Timeline(const MonitorCapture::Tape& recording) : began(recording.Began()) {}
    // Times before the recording began map to frame 0, as a negative value can't be cast to an
    // unsigned frame. A quarter of a second in gives frame 11025.
    std::size_t FrameAt(Clock::time_point at) const {
        const double seconds = std::chrono::duration<double>(at - began).count();
        return seconds <= 0 ? 0 : static_cast<std::size_t>(seconds * kCaptureRate);
    }
    Clock::time_point TimeOf(std::size_t frame) const {
        return began + MonitorCapture::Tape::ToDuration(frame);
    }
    Clock::time_point began;
};

namespace {

using Tape = MonitorCapture::Tape;

// A frame counts as sound above this (a tone of the test media is ~8000).
constexpr int kSoundLevel = 500;
// Loudness is judged over 1 ms steps.
constexpr std::size_t kStep = kCaptureRate / 1000;

// Runs on a GStreamer thread, not the caller's. A sample without a readable buffer is skipped with
// GST_FLOW_OK, so the stream goes on.
GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
    auto* recording = static_cast<Tape*>(data);
    gst::Sample sample(gst_app_sink_pull_sample(sink));
    // The buffer belongs to the sample, which must stay alive until the unmap below.
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        return GST_FLOW_OK;
    }
    {
        const std::lock_guard lock(recording->mutex);
        const std::size_t count = map.size / sizeof(std::int16_t);
        const std::size_t at = recording->samples.size();
        recording->samples.resize(at + count);
        std::memcpy(recording->samples.data() + at, map.data, count * sizeof(std::int16_t));
        // Pushed after the resize, so Frames() already counts this block and endFrame marks its
        // end.
        recording->deliveries.push_back({Clock::now(), recording->Frames()});
    }
    gst_buffer_unmap(buffer, &map);
    recording->grown.notify_all();
    return GST_FLOW_OK;
}

// The caller checks that frame + kStep is within the recording first.
bool SoundsAt(const std::vector<std::int16_t>& samples, std::size_t frame) {
    return Loudness(samples, frame, kStep) > kSoundLevel;
}

}  // namespace

MonitorCapture::MonitorCapture(const PrivatePulse& server)
    : recording_(std::make_shared<Tape>()) {
    gst_init(nullptr, nullptr);
    // The fixed caps let OnSample copy the bytes straight into 16-bit samples. With sync=false the
    // appsink hands blocks over as they arrive instead of holding them for the pipeline's clock,
    // which matters because arrival times are what Began reads.
    const std::string description =
        "pulsesrc name=source buffer-time=40000 latency-time=10000 ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! "
        "appsink name=capture sync=false";
    pipeline_ = gst::Element::SinkRef(gst_parse_launch(description.c_str(), nullptr));
    if (!pipeline_) {
        return;
    }
    gst::Element source =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "source"));
    // Set before the pipeline starts, because the source connects using these values.
    g_object_set(source.get(), "server", server.Address().c_str(), "device",
                 server.MonitorName().c_str(), nullptr);
    gst::Element capture =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "capture"));
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnSample;
    // The pipeline stops (in the destructor) before the recording goes.
    gst_app_sink_set_callbacks(GST_APP_SINK(capture.get()), &callbacks, recording_.get(), nullptr);
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    // The state change may finish later on another thread, so this waits for it, up to five
    // seconds.
    gst_element_get_state(pipeline_.get(), nullptr, nullptr, 5 * GST_SECOND);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

MonitorCapture::~MonitorCapture() {
    if (pipeline_) {
        // Going to NULL ends the streaming thread, so OnSample can't use the raw Tape pointer
        // afterwards.
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }
}

std::optional<std::chrono::milliseconds> MonitorCapture::FirstSoundAfter(
    Clock::time_point from, std::chrono::milliseconds limit) {
    const auto deadline = from + limit;
    std::unique_lock lock(recording_->mutex);
    // The starting frame is fixed once. It then only moves forward, so steps already judged silent
    // are not scanned again after a wake-up.
    std::size_t frame = Timeline(*recording_).FrameAt(from);
    for (;;) {
        // Rebuilt on each pass, as deliveries that came during the wait refine the clock.
        const Timeline timeline(*recording_);
        for (; frame + kStep <= recording_->Frames(); frame += kStep) {
            if (timeline.TimeOf(frame) > deadline) {
                return std::nullopt;
            }
            if (SoundsAt(recording_->samples, frame)) {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    timeline.TimeOf(frame) - from);
            }
        }
        // Sound played just before the deadline reaches the recording a little later, hence the
        // extra half second.
        if (Clock::now() > deadline + std::chrono::milliseconds(500)) {
            return std::nullopt;
        }
        recording_->grown.wait_for(lock, std::chrono::milliseconds(20));
    }
}

std::optional<std::chrono::milliseconds> MonitorCapture::LastSoundAfter(
    Clock::time_point from, std::chrono::milliseconds watch) {
    // Called only to wait until the watched stretch is recorded; its samples are dropped. It must
    // come before the lock, since HeardFrom takes the same mutex, which is not recursive.
    HeardFrom(from, std::chrono::duration<double>(watch).count());
    const std::lock_guard lock(recording_->mutex);
    const Timeline timeline(*recording_);
    std::optional<std::chrono::milliseconds> last;
    const std::size_t end = std::min(timeline.FrameAt(from + watch), recording_->Frames());
    for (std::size_t frame = timeline.FrameAt(from); frame + kStep <= end; frame += kStep) {
        if (SoundsAt(recording_->samples, frame)) {
            // Counts to the end of the loud step, in whole milliseconds. If `from` is frame 0 and
            // the last loud step starts at frame 44, it ends at frame 88, or 1.995 ms, which gives
            // 1.
            last = std::chrono::duration_cast<std::chrono::milliseconds>(
                timeline.TimeOf(frame + kStep) - from);
        }
    }
    return last;
}

std::vector<std::int16_t> MonitorCapture::HeardFrom(Clock::time_point from, double seconds) {
    std::unique_lock lock(recording_->mutex);
    const std::size_t first = Timeline(*recording_).FrameAt(from);
    const auto frames = static_cast<std::size_t>(seconds * kCaptureRate);
    // The wait releases the mutex so OnSample can append, and gives up five seconds after the
    // stretch's own length.
    recording_->grown.wait_for(lock, std::chrono::duration<double>(seconds + 5.0),
                               [&] { return recording_->Frames() >= first + frames; });
    const std::size_t end = std::min(recording_->Frames(), first + frames);
    return {recording_->samples.begin() + static_cast<std::ptrdiff_t>(first * kCaptureChannels),
            recording_->samples.begin() + static_cast<std::ptrdiff_t>(end * kCaptureChannels)};
}

}  // namespace zorvel::testing
