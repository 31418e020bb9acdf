#include <gst/gst.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "DecoderPolicy.h"
#include "GstHandles.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

// A bare decoding bin, not playbin: playbin also tries every video sink it
// finds on a file's picture stream (with plugins-bad, kmssink stalls for a
// second and dfbvideosink crashes the process), and nothing here wants one.
constexpr int kSkip = 2;  // GST_AUTOPLUG_SELECT_SKIP

int SkipPictureDecoders(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
    const std::string klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const bool decoder = klass.find("Decoder") != std::string::npos;
    const bool picture =
        klass.find("Video") != std::string::npos || klass.find("Image") != std::string::npos;
    return decoder && picture ? kSkip : 0;
}

void LinkSound(GstElement*, GstPad* pad, gpointer counterBin) {
    gst::Caps caps(gst_pad_query_caps(pad, nullptr));
    const GstStructure* format = gst_caps_get_structure(caps.get(), 0);
    gst::Pad sink =
        gst::Pad::TakeRef(gst_element_get_static_pad(static_cast<GstElement*>(counterBin), "sink"));
    if (format != nullptr && gst_structure_has_name(format, "audio/x-raw") &&
        !gst_pad_is_linked(sink.get())) {
        gst_pad_link(pad, sink.get());
    }
}

// A file without sound ends at once, with nothing counted.
void EndWithoutSound(GstElement*, gpointer counterBin) {
    gst::Pad sink =
        gst::Pad::TakeRef(gst_element_get_static_pad(static_cast<GstElement*>(counterBin), "sink"));
    if (!gst_pad_is_linked(sink.get())) {
        gst_pad_send_event(sink.get(), gst_event_new_eos());
    }
}

}  // namespace

int DecodedMilliseconds(const std::string& path) {
    InitMediaLayer();  // the decoders the device would choose
    gst::Element pipeline = gst::Element::SinkRef(gst_pipeline_new(nullptr));
    // A WAV is read by a source that only pushes: wavparse pulling a file
    // with odd-sized data stops at its pad byte and decodes nothing; pushed,
    // it reads it all. Not filesrc ! queue: GStreamer's queue drops, without
    // an answer, a serialized query waiting behind the buffer at which
    // downstream returns EOS, and wavparse returns EOS at the buffer that
    // ends its data. filesrc sends such a query (ALLOCATION) whenever
    // decodebin's links ask it to renegotiate, and it then waits for good:
    // 131 of 18 000 decodes of an 8-bit WAV never ended so
    // (GStreamerQueueTest shows the fault on its own).
    const bool wav = path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    GstElement* source = gst_element_factory_make(wav ? "pushfilesrc" : "filesrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    GstElement* counterBin = gst_parse_bin_from_description(
        "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
        "fakesink name=counter sync=false signal-handoffs=true",
        TRUE, nullptr);
    if (!pipeline || source == nullptr || decoder == nullptr || counterBin == nullptr) {
        throw std::runtime_error("cannot decode " + path);
    }
    gst_bin_add_many(GST_BIN_CAST(pipeline.get()), source, decoder, counterBin, nullptr);
    gst_element_link(source, decoder);
    g_object_set(source, "location", path.c_str(), nullptr);
    g_signal_connect(decoder, "autoplug-select", G_CALLBACK(SkipPictureDecoders), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(LinkSound), counterBin);
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(EndWithoutSound), counterBin);
    gst::Element counter =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(counterBin), "counter"));
    std::uint64_t bytes = 0;
    g_signal_connect(counter.get(), "handoff",
                     G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                         *static_cast<std::uint64_t*>(data) += gst_buffer_get_size(buffer);
                     }),
                     &bytes);
    gst::Bus bus = gst::Bus::TakeRef(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    // A decode takes milliseconds, seconds under the sanitizers.
    gst::Message done{gst_bus_timed_pop_filtered(
        bus.get(), 60 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!done) {
        throw std::runtime_error("cannot decode " + path + ": it never ended");
    }
    if (GST_MESSAGE_TYPE(done.get()) != GST_MESSAGE_EOS) {
        throw std::runtime_error("cannot decode " + path);
    }
    const std::uint64_t frames = bytes / 4;
    return static_cast<int>((frames * 1000 + 22050) / 44100);
}

}  // namespace zorvel::testing
