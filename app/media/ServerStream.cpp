#include "ServerStream.h"

#include <gst/audio/gstaudiobasesink.h>
#include <gst/audio/gstaudioclock.h>
#include <gst/base/gstbasesink.h>

#include <cstring>

#include "GstHandles.h"
#include "MediaDebug.h"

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
    // A pipeline whose start time is none keeps its base time as it goes to
    // PLAYING; it takes its start time again at its next pause or flush.
    gst_element_set_start_time(pipeline, GST_CLOCK_TIME_NONE);
    const GstStateChangeReturn change = gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_element_set_start_time(pipeline, 0);
    return change;
}

namespace {

// Holds the sink's preroll lock: the sink renders, and changes its format,
// only while it holds it, and its streaming thread gives it up while it waits
// (for preroll, or for the clock at the end). (GStreamer's macros use a
// C-style cast; the type was checked first.)
class PrerollLock {
public:
    explicit PrerollLock(GstAudioBaseSink* sink) : mutex_(&As<GstBaseSink>(sink)->preroll_lock) {
        g_mutex_lock(mutex_);
    }
    ~PrerollLock() { g_mutex_unlock(mutex_); }
    PrerollLock(const PrerollLock&) = delete;
    PrerollLock& operator=(const PrerollLock&) = delete;

private:
    GMutex* mutex_;
};

bool IsPulseSink(GstElement* output) {
    GstElementFactory* factory = gst_element_get_factory(output);
    return factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "pulsesink") == 0;
}

}  // namespace

// The steps of GstAudioBaseSink's own change of format, with the same format
// and under the lock it holds: the ring buffer is released and acquired again
// (a new server stream), the sink's clock goes on from where it stood, and the
// sink places its next sample afresh. Of the rest its change of format resets
// (private to the sink), the time to drain at the end is set anew by the next
// sample rendered, a pending resync is cleared by the first sample in step,
// and the skew and alignment kept for slaving are unused while the sink's
// clock is the pipeline's; a flushing seek after this resets them all itself.
bool RenewServerStream(GstElement* output, OldServerTime oldTime) {
    GstAudioBaseSink* sink = ServerSink(output);
    if (sink == nullptr) {
        return false;
    }
    const PrerollLock rendering(sink);
    GstAudioRingBuffer* ring = sink->ringbuffer;
    GstClock* clock = sink->provided_clock;
    const gst::Caps caps(gst_caps_ref(ring->spec.caps));
    // Read before the old stream goes, the clock keeps this as its last time,
    // from which it goes on.
    const bool readNow = oldTime == OldServerTime::kTrue;
    const GstClockTime now = readNow ? gst_clock_get_time(clock) : 0;
    const GstClockTime internal = readNow ? gst_clock_get_internal_time(clock) : 0;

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
    if (readNow) {
        gst_clock_set_calibration(clock, internal, now, rateNum, rateDenom);
    }
    GST_CAT_DEBUG(zorvel_debug, "a new server stream; its clock stood at %" GST_TIME_FORMAT,
                  GST_TIME_ARGS(gst_clock_get_time(clock)));
    return true;
}

// Reading the stream's volume waits for the server's answer (pulsesink asks it
// of the server each time, and gives up when the connection breaks).
void AwaitServerAnswer(GstElement* output) {
    if (!IsPulseSink(output) || ServerSink(output) == nullptr) {
        return;
    }
    gboolean mute = FALSE;
    g_object_get(output, "mute", &mute, nullptr);
}

// A second of slack for the sink's own reckoning ahead of the samples played.
bool IsFalseServerTime(GstClockTime reading, GstClockTime streamAge) {
    return reading > streamAge + GST_SECOND;
}

}  // namespace zorvel
