#include "SoundPipeline.h"

#include <gst/gst.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "AdpcmTiming.h"
#include "AudioFormatGuard.h"
#include "DecoderPolicy.h"
#include "Exception.h"
#include "MediaUri.h"
#include "WavLayout.h"
#include "Workaround.h"

namespace zorvel {
namespace {

constexpr const char* kMissingPlugin = "Your GStreamer installation is missing a plug-in.";
constexpr const char* kOutputFormat = "output-format";

gst::Element Make(const char* factory, const char* name = nullptr) {
    gst::Element element = gst::Element::SinkRef(gst_element_factory_make(factory, name));
    if (!element) {
        throw EMCIDeviceError(kMissingPlugin);
    }
    return element;
}

void Add(GstElement* bin, const gst::Element& element) {
    gst_bin_add(GST_BIN_CAST(bin), element.get());
}

// decoded sound -> format guard -> converter -> resampler -> the output's
// format, once it has one -> output, as one bin with one sink pad.
gst::Element MakeSoundChain(GstElement* output) {
    gst::Element chain = gst::Element::SinkRef(gst_bin_new("sound"));
    gst::Element guard = gst::Element::SinkRef(MakeAudioFormatGuard());
    if (!guard) {
        throw EMCIDeviceError(kMissingPlugin);
    }
    gst::Element convert = Make("audioconvert");
    gst::Element resample = Make("audioresample");
    gst::Element outputFormat = Make("capsfilter", kOutputFormat);
    for (GstElement* element :
         {guard.get(), convert.get(), resample.get(), outputFormat.get(), output}) {
        gst_bin_add(GST_BIN_CAST(chain.get()), element);  // a ref of its own
    }
    gst_element_link_many(guard.get(), convert.get(), resample.get(), outputFormat.get(), output,
                          nullptr);
    gst::Pad input = gst::Pad::TakeRef(gst_element_get_static_pad(guard.get(), "sink"));
    gst_element_add_pad(chain.get(), gst_ghost_pad_new("sink", input.get()));
    return chain;
}

bool IsDecodedSound(GstPad* pad) {
    gst::Caps caps(gst_pad_get_current_caps(pad));
    if (!caps) {
        caps.reset(gst_pad_query_caps(pad, nullptr));
    }
    if (!caps || gst_caps_is_empty(caps.get())) {
        return false;
    }
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    return std::strcmp(name, "audio/x-raw") == 0;
}

// Streaming thread: the first decoded sound goes to the output (a link fails
// once one is there). Every other stream is left unlinked: decodebin's queue
// then hands it on only as far as the sound has played, and drops it.
void OnPadAdded(GstElement*, GstPad* pad, gpointer soundInput) {
    if (IsDecodedSound(pad) &&
        gst_pad_link(pad, static_cast<GstPad*>(soundInput)) == GST_PAD_LINK_NOFORMAT) {
        // Decoded sound that the format guard, the chain's input, refused.
        NoteWorkaround(GST_OBJECT_CAST(pad), "implausible format refused",
                       "GStreamer's resampler aborts the process on an absurd rate");
    }
}

// Streaming thread: a file whose streams are all pictures or undecodable
// sound would never stand ready; it fails as decodebin fails a file it
// cannot decode at all.
void OnNoMorePads(GstElement* decoder, gpointer soundInput) {
    if (!gst_pad_is_linked(static_cast<GstPad*>(soundInput))) {
        GST_ELEMENT_ERROR(decoder, CORE, MISSING_PLUGIN, (nullptr),
                          ("the file holds no sound stream that can be decoded"));
    }
}

GstPadProbeReturn AnswerByteLength(GstPad*, GstPadProbeInfo* info, gpointer length) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    GstFormat format = GST_FORMAT_UNDEFINED;
    if (GST_QUERY_TYPE(query) != GST_QUERY_DURATION) {
        return GST_PAD_PROBE_OK;
    }
    gst_query_parse_duration(query, &format, nullptr);
    if (format != GST_FORMAT_BYTES) {
        return GST_PAD_PROBE_OK;
    }
    gst_query_set_duration(query, GST_FORMAT_BYTES,
                           static_cast<gint64>(reinterpret_cast<std::uintptr_t>(length)));
    return GST_PAD_PROBE_HANDLED;
}

// wavparse before 1.27.1 steps over odd-sized data without its pad byte,
// looks for one more chunk at the pad byte, and ends the stream before the
// first sample (sox writes such files). Where the pad byte is the file's last,
// the file is said to end before it, and wavparse stops looking there.
// GStreamer 1.27.1 mends it (commit ba8fd35e, "wavparse: Ignore EOS when
// parsing the headers", issue 4426); this can go once 1.27.1 is the oldest
// supported.
bool ReaderStopsAtThePadByte() {
    gst::ObjectHandle<GstPluginFeature> wavparse = gst::ObjectHandle<GstPluginFeature>::TakeRef(
        gst_registry_lookup_feature(gst_registry_get(), "wavparse"));
    return wavparse && !gst_plugin_feature_check_version(wavparse.get(), 1, 27, 1);
}

void HideTrailingPadByte(GstElement* source, const WavLayout& wav) {
    if (wav.dataSize % 2 == 0 || wav.dataOffset + wav.dataSize + 1 != wav.fileSize ||
        !ReaderStopsAtThePadByte()) {
        return;
    }
    NoteWorkaround(GST_OBJECT_CAST(source), "WAV pad byte hidden",
                   "wavparse before 1.27.1 ends the stream at a last pad byte, commit ba8fd35e");
    gst::Pad pad = gst::Pad::TakeRef(gst_element_get_static_pad(source, "src"));
    const auto length = static_cast<std::uintptr_t>(wav.fileSize - 1);
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, AnswerByteLength,
                      reinterpret_cast<gpointer>(length), nullptr);
}

// Streaming thread: a decoded format other than the first (the probe's
// data), which the converter and resampler now take for the output.
GstPadProbeReturn OnDecodedFormat(GstPad* pad, GstPadProbeInfo* info, gpointer first) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) {
        return GST_PAD_PROBE_OK;
    }
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!gst_caps_is_equal(caps, static_cast<GstCaps*>(first))) {
        NoteWorkaround(GST_OBJECT_CAST(pad), "output keeps its format",
                       "a sound server's sink drops what it holds on a new format");
    }
    return GST_PAD_PROBE_OK;
}

void ForgetFormat(gpointer format) {
    gst_caps_unref(static_cast<GstCaps*>(format));
}

// Says when the decoded sound changes format after `pipeline` prerolled.
void NoteFormatChanges(GstElement* pipeline) {
    const gst::Element guard =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline), kFormatGuardName));
    if (!guard) {
        return;
    }
    const gst::Pad input = gst::Pad::TakeRef(gst_element_get_static_pad(guard.get(), "sink"));
    GstCaps* first = gst_pad_get_current_caps(input.get());
    if (first != nullptr) {
        gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnDecodedFormat, first,
                          ForgetFormat);
    }
}

gst::Element MakeSource(const std::string& fileName) {
    const std::string uri = LocalFileUri(fileName);
    gst::Element source = gst::Element::SinkRef(
        gst_element_make_from_uri(GST_URI_SRC, uri.c_str(), "source", nullptr));
    if (!source) {
        throw EMCIDeviceError(kMissingPlugin);
    }
    return source;
}

}  // namespace

// An output that took a new format in mid-stream would drop what it holds: a
// sound server's sink makes a new server stream for it, and the second a
// server holds is lost (GstAudioBaseSink releases and acquires its ring
// buffer on every new format, 1.22 to date; UpstreamFaultsTest's
// ANewFormatGivesTheOutputANewServerStream fails once it no longer does, and
// this can go then). So the output keeps its first format, and the converter
// and the resampler take every later change (a chained Ogg's next part, an
// MP3 whose rate changes).
void KeepOutputFormat(GstElement* pipeline) {
    gst::Element filter =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline), kOutputFormat));
    if (!filter) {
        return;
    }
    gst::Pad pad = gst::Pad::TakeRef(gst_element_get_static_pad(filter.get(), "src"));
    gst::Caps format(gst_pad_get_current_caps(pad.get()));
    if (format) {
        g_object_set(filter.get(), "caps", format.get(), nullptr);
        NoteFormatChanges(pipeline);
    }
}

bool SeeksNeedTheirStop(GstElement* pipeline) {
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN_CAST(pipeline));
    bool found = false;
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = static_cast<GstElement*>(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        found = factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "auparse") == 0;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    if (found) {
        NoteWorkaround(GST_OBJECT_CAST(pipeline), "AU seeks name their stop",
                       "auparse takes a segment with no stop for one that stops at naught");
    }
    return found;
}

SoundPipeline::SoundPipeline(const std::string& fileName, gst::Element output)
    : pipeline_(gst::Element::SinkRef(gst_pipeline_new("zorvel"))), output_(output.get()) {
    RefuseNonRegularFile(fileName);
    const std::optional<WavLayout> wav = ReadWavLayout(fileName);
    const gst::Element source = MakeSource(fileName);
    const gst::Element decoder = Make("decodebin", "decoder");
    const gst::Element chain = MakeSoundChain(output_);
    for (const gst::Element* element : {&source, &decoder, &chain}) {
        Add(pipeline_.get(), *element);
    }
    gst_element_link(source.get(), decoder.get());
    KeepPicturesUndecoded(decoder.get());
    // The chain's pad lives as long as the pipeline, which outlives every
    // signal of its decoder.
    gst::Pad input = gst::Pad::TakeRef(gst_element_get_static_pad(chain.get(), "sink"));
    g_signal_connect(decoder.get(), "pad-added", G_CALLBACK(OnPadAdded), input.get());
    g_signal_connect(decoder.get(), "no-more-pads", G_CALLBACK(OnNoMorePads), input.get());
    if (wav) {
        HideTrailingPadByte(source.get(), *wav);
        if (const std::optional<TimeScale> scale = AdpcmTimeScale(*wav)) {
            CorrectWavReaderTiming(pipeline_.get(), *scale);
        }
    }
}

}  // namespace zorvel
