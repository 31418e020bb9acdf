#include "AudioOutput.h"

#include <gst/gst.h>

#include <optional>
#include <string>

#include "ErrorText.h"
#include "Exception.h"
#include "GstHandles.h"
#include "Workaround.h"

namespace zorvel {
namespace {

// The sound server holds up to a second of sound, asked for in tenths
// (GStreamer's defaults are 200 ms in 10 ms segments): a tenth of the
// wake-ups in the server, its client thread and our streaming thread, and
// about half the CPU of the defaults while playing. (Held longer, PulseAudio
// 16 lets the stream's clock stand still for a while after a second.) PAUSE
// corks the stream and a seek flushes it, so nothing queued plays on, and the
// server starts playing as soon as sound arrives.
// The cap at a second is a workaround: more stood the clock still when the
// buffer was chosen (PulseAudio 16.1). Measured again with pulsesink alone on
// the tests' private PulseAudio 16.1 (an audiotestsrc, the position read each
// 100 ms for 6 s), 1, 2 and 3 s buffers each stood 0.4 to 0.9 s as the stream
// started, the stand libpulse's clock makes as it turns to the card's count;
// a stand that only a longer buffer makes was not seen again. What shows the
// cap can go: DesktopOutputTest, the position followed each 200 ms, passing
// with kBufferUs raised.
constexpr gint64 kBufferUs = 1000000;
constexpr gint64 kSegmentUs = 100000;

// Opens the output once on its own (NULL -> READY connects to the server or
// the device); nothing when that works, else GStreamer's text for the failure.
std::optional<std::string> ProbeOutput(GstElement* sink) {
    gst::Bus bus = gst::Bus::TakeRef(gst_bus_new());
    gst_element_set_bus(sink, bus.get());
    const GstStateChangeReturn opened = gst_element_set_state(sink, GST_STATE_READY);
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_element_set_bus(sink, nullptr);
    if (opened != GST_STATE_CHANGE_FAILURE) {
        return std::nullopt;
    }
    gst::Message message{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)};
    return message ? ErrorText(message.get()) : std::string(kUnknownError);
}

// What the sound server shows of the stream (the desktop's sound settings,
// pactl list sink-inputs): the program's name and icon instead of its file
// name, and that it plays music.
void NameTheStream(GstElement* sink) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "stream-properties") == nullptr) {
        return;
    }
    GstStructure* properties = gst_structure_new(
        "properties", "application.name", G_TYPE_STRING, "ZORVEL PLAYER", "application.icon_name",
        G_TYPE_STRING, "zorvel", "media.role", G_TYPE_STRING, "music", nullptr);
    g_object_set(sink, "stream-properties", properties, nullptr);  // copied by the sink
    gst_structure_free(properties);
}

}  // namespace

gst::Element DefaultAudioOutput() {
    std::optional<std::string> firstFailure;
    for (const char* factory : {"pulsesink", "alsasink"}) {
        gst::Element sink = gst::Element::SinkRef(gst_element_factory_make(factory, nullptr));
        if (!sink) {
            continue;
        }
        g_object_set(sink.get(), "buffer-time", kBufferUs, "latency-time", kSegmentUs, nullptr);
        NameTheStream(sink.get());
        NoteWorkaround(GST_OBJECT_CAST(sink.get()), "server buffer capped at 1 s",
                       "with more, PulseAudio 16 stood the stream's clock still");
        std::optional<std::string> failure = ProbeOutput(sink.get());
        if (!failure) {
            return sink;
        }
        if (!firstFailure) {
            firstFailure = failure;
        }
    }
    throw EMCIDeviceError(firstFailure.value_or("No audio output available."));
}

}  // namespace zorvel
