#include "AdpcmTiming.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <cstring>
#include <memory>

#include "AdpcmBlock.h"
#include "GstHandles.h"
#include "Workaround.h"

namespace zorvel {
namespace {

// The count is riff's, the RIFF library of gst-plugins-base that wavparse
// links: mended in 1.27.1 (commit 4417183b, "riff-media: fix MS and DVI ADPCM
// av_bps calculations"). pbutils comes in the same package as riff and tells
// its version; once 1.27.1 is the oldest supported, this can go.
bool ReaderMiscountsAdpcm() {
    guint major = 0;
    guint minor = 0;
    guint micro = 0;
    guint nano = 0;
    gst_plugins_base_version(&major, &minor, &micro, &nano);
    return major == 1 && (minor < 27 || (minor == 27 && micro < 1));
}

GstClockTime Scaled(GstClockTime time, std::uint64_t numerator, std::uint64_t denominator) {
    return GST_CLOCK_TIME_IS_VALID(time) ? gst_util_uint64_scale(time, numerator, denominator)
                                         : time;
}

gint64 Scaled(gint64 time, std::uint64_t numerator, std::uint64_t denominator) {
    return time < 0 ? time
                    : static_cast<gint64>(gst_util_uint64_scale(static_cast<guint64>(time),
                                                                numerator, denominator));
}

// Hands on `corrected` in place of `event`, as the same event.
void Replace(GstPadProbeInfo* info, GstEvent* event, GstEvent* corrected) {
    gst_event_set_seqnum(corrected, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = corrected;
}

// Downstream: buffers and segments as the reader stamps them, made right.
GstPadProbeReturn ScaleDownstream(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const TimeScale& scale = *static_cast<TimeScale*>(data);
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_BUFFER_PTS(buffer) = Scaled(GST_BUFFER_PTS(buffer), scale.numerator, scale.denominator);
        GST_BUFFER_DTS(buffer) = Scaled(GST_BUFFER_DTS(buffer), scale.numerator, scale.denominator);
        GST_BUFFER_DURATION(buffer) =
            Scaled(GST_BUFFER_DURATION(buffer), scale.numerator, scale.denominator);
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) {
        return GST_PAD_PROBE_OK;
    }
    const GstSegment* original = nullptr;
    gst_event_parse_segment(event, &original);
    if (original->format != GST_FORMAT_TIME) {
        return GST_PAD_PROBE_OK;
    }
    GstSegment segment = *original;
    for (guint64* time : {&segment.start, &segment.stop, &segment.time, &segment.position,
                          &segment.base, &segment.offset, &segment.duration}) {
        *time = Scaled(*time, scale.numerator, scale.denominator);
    }
    Replace(info, event, gst_event_new_segment(&segment));
    return GST_PAD_PROBE_OK;
}

// Upstream: a seek asked in real time becomes one in the reader's.
GstPadProbeReturn ScaleSeek(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const TimeScale& scale = *static_cast<TimeScale*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEEK) {
        return GST_PAD_PROBE_OK;
    }
    gdouble rate = 1.0;
    GstFormat format = GST_FORMAT_UNDEFINED;
    GstSeekFlags flags{};
    GstSeekType startType = GST_SEEK_TYPE_NONE;
    GstSeekType stopType = GST_SEEK_TYPE_NONE;
    gint64 start = 0;
    gint64 stop = 0;
    gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
    if (format != GST_FORMAT_TIME) {
        return GST_PAD_PROBE_OK;
    }
    Replace(info, event,
            gst_event_new_seek(rate, format, flags, startType,
                               Scaled(start, scale.denominator, scale.numerator), stopType,
                               Scaled(stop, scale.denominator, scale.numerator)));
    return GST_PAD_PROBE_OK;
}

// Upstream, once answered: lengths and positions in real time.
GstPadProbeReturn ScaleAnswer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const TimeScale& scale = *static_cast<TimeScale*>(data);
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    GstFormat format = GST_FORMAT_UNDEFINED;
    gint64 time = 0;
    switch (GST_QUERY_TYPE(query)) {
        case GST_QUERY_DURATION:
            gst_query_parse_duration(query, &format, &time);
            if (format == GST_FORMAT_TIME) {
                gst_query_set_duration(query, format,
                                       Scaled(time, scale.numerator, scale.denominator));
            }
            break;
        case GST_QUERY_POSITION:
            gst_query_parse_position(query, &format, &time);
            if (format == GST_FORMAT_TIME) {
                gst_query_set_position(query, format,
                                       Scaled(time, scale.numerator, scale.denominator));
            }
            break;
        case GST_QUERY_SEEKING: {
            gboolean seekable = FALSE;
            gint64 end = 0;
            gst_query_parse_seeking(query, &format, &seekable, &time, &end);
            if (format == GST_FORMAT_TIME) {
                gst_query_set_seeking(query, format, seekable,
                                      Scaled(time, scale.numerator, scale.denominator),
                                      Scaled(end, scale.numerator, scale.denominator));
            }
            break;
        }
        default:
            break;
    }
    return GST_PAD_PROBE_OK;
}

void DeleteScale(gpointer data) {
    delete static_cast<TimeScale*>(data);
}

void AddProbe(GstPad* pad, GstPadProbeType type, GstPadProbeCallback callback, TimeScale scale) {
    gst_pad_add_probe(pad, type, callback, new TimeScale(scale), DeleteScale);
}

void CorrectPad(GstPad* pad, TimeScale scale) {
    AddProbe(pad,
             static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                          GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
             ScaleDownstream, scale);
    AddProbe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, ScaleSeek, scale);
    AddProbe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_UPSTREAM | GST_PAD_PROBE_TYPE_PULL),
        ScaleAnswer, scale);
}

bool IsWavReader(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory != nullptr &&
           std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE_CAST(factory)), "wavparse") ==
               0;
}

void DeleteScaleClosure(gpointer data, GClosure*) {
    DeleteScale(data);
}

// Before the reader is linked: nothing has passed its output yet.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    if (!IsWavReader(element)) {
        return;
    }
    gst::Pad output = gst::Pad::TakeRef(gst_element_get_static_pad(element, "src"));
    if (output) {
        CorrectPad(output.get(), *static_cast<TimeScale*>(data));
    }
}

}  // namespace

std::optional<TimeScale> AdpcmTimeScale(const WavLayout& wav) {
    if (!ReaderMiscountsAdpcm()) {
        return std::nullopt;
    }
    const std::optional<AdpcmBlockCount> count = CountAdpcmBlock(wav);
    if (!count || count->misread == 0 || count->decoded == count->misread) {
        return std::nullopt;
    }
    return TimeScale{count->decoded, count->misread};
}

void CorrectWavReaderTiming(GstElement* pipeline, TimeScale scale) {
    NoteWorkaround(GST_OBJECT_CAST(pipeline), "ADPCM times scaled",
                   "gst-plugins-base's RIFF reader before 1.27.1 miscounts the samples in an "
                   "ADPCM block, commit 4417183b");
    g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(OnElementAdded),
                          new TimeScale(scale), DeleteScaleClosure, GConnectFlags{});
}

}  // namespace zorvel
