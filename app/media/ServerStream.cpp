#include "ServerStream.h"

#include <gst/audio/gstaudiobasesink.h>
#include <gst/audio/gstaudioclock.h>

#include <cstring>

#include "ServerSink.h"
#include "Workaround.h"

namespace zorvel {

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

namespace {

bool IsPulseSink(GstElement* output) {
    GstElementFactory* factory = gst_element_get_factory(output);
    return factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "pulsesink") == 0;
}

}  // namespace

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
