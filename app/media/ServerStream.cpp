#include "ServerStream.h"

#include <gst/audio/gstaudiobasesink.h>
#include <gst/audio/gstaudioclock.h>

#include "GstHandles.h"
#include "MediaDebug.h"
#include "Workaround.h"

namespace zorvel {
namespace {

// GObject's casts without the C-style cast of GStreamer's macros; the type
// was checked first.
template <typename To, typename From>
To* As(From* object) {
    return static_cast<To*>(static_cast<void*>(object));
}

GstAudioBaseSink* ServerSink(GstElement* output) {
    if (!GST_IS_AUDIO_BASE_SINK(output)) {
        return nullptr;
    }
    GstAudioBaseSink* sink = As<GstAudioBaseSink>(output);
    if (sink->ringbuffer == nullptr || sink->provided_clock == nullptr ||
        !GST_IS_AUDIO_CLOCK(sink->provided_clock) ||
        !gst_audio_ring_buffer_is_acquired(sink->ringbuffer)) {
        return nullptr;
    }
    return sink;
}

}  // namespace

std::optional<GstClockTime> ServerClockTime(GstElement* output) {
    GstAudioBaseSink* sink = ServerSink(output);
    if (sink == nullptr) {
        return std::nullopt;
    }
    const GstClockTime time = gst_audio_clock_get_time(As<GstAudioClock>(sink->provided_clock));
    if (!GST_CLOCK_TIME_IS_VALID(time)) {
        return std::nullopt;
    }
    return time;
}

GstStateChangeReturn PlayOnTheClockAsItStood(GstElement* pipeline) {
    NoteWorkaround(GST_OBJECT_CAST(pipeline), "played on the clock as it stood",
                   "libpulse 16's clock runs on while a stream stands corked; PulseAudio 17 "
                   "mends it, commit 8fe50bbc");
    // A pipeline whose start time is none keeps its base time as it goes to
    // PLAYING; it takes its start time again at its next pause or flush.
    gst_element_set_start_time(pipeline, GST_CLOCK_TIME_NONE);
    const GstStateChangeReturn change = gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_element_set_start_time(pipeline, 0);
    return change;
}

// The steps of GstAudioBaseSink's own change of format, with the same format:
// the ring buffer is released and acquired again (a new server stream), the
// sink's clock goes on from where it stood, and the sink places its next
// sample afresh.
bool RenewServerStream(GstElement* output) {
    GstAudioBaseSink* sink = ServerSink(output);
    if (sink == nullptr) {
        return false;
    }
    GstAudioRingBuffer* ring = sink->ringbuffer;
    GstClock* clock = sink->provided_clock;
    const gst::Caps caps(gst_caps_ref(ring->spec.caps));
    const GstClockTime now = gst_clock_get_time(clock);
    const GstClockTime internal = gst_clock_get_internal_time(clock);

    gst_audio_ring_buffer_pause(ring);
    gst_audio_ring_buffer_activate(ring, FALSE);
    gst_audio_ring_buffer_release(ring);
    ring->spec.buffer_time = sink->buffer_time;
    ring->spec.latency_time = sink->latency_time;
    if (!gst_audio_ring_buffer_parse_caps(&ring->spec, caps.get()) ||
        !gst_audio_ring_buffer_acquire(ring, &ring->spec)) {
        GST_CAT_WARNING(zorvel_debug, "the sound server gave no new stream");
        return false;
    }
    gst_audio_clock_reset(As<GstAudioClock>(clock), 0);
    sink->next_sample = static_cast<guint64>(-1);
    gst_audio_ring_buffer_activate(ring, TRUE);
    GstClockTime rateNum = 1;
    GstClockTime rateDenom = 1;
    gst_clock_get_calibration(clock, nullptr, nullptr, &rateNum, &rateDenom);
    gst_clock_set_calibration(clock, internal, now, rateNum, rateDenom);
    GST_CAT_DEBUG(zorvel_debug, "a new server stream; its clock stood at %" GST_TIME_FORMAT,
                  GST_TIME_ARGS(now));
    NoteWorkaround(GST_OBJECT_CAST(output), "server stream made afresh",
                   "libpulse 16's clock ran on while the stream stood corked; PulseAudio 17 "
                   "mends it, commit 8fe50bbc");
    return true;
}

}  // namespace zorvel
