#include "DecoderPolicy.h"

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "GstHandles.h"
#include "MediaDebug.h"
#include "Workaround.h"

namespace zorvel {
namespace {

// decodebin's GstAutoplugSelectResult, which GStreamer does not install.
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugExpose = 1;

using Feature = gst::ObjectHandle<GstPluginFeature>;

// Whether PreferMpg123 raised mpg123's rank (once, before any pipeline).
std::atomic<bool> mpg123Raised{false};

Feature FindFeature(const char* name) {
    return Feature::TakeRef(gst_registry_lookup_feature(gst_registry_get(), name));
}

// mpg123 goes one rank above every libav decoder that could take an MP3: in
// GStreamer 1.22 they share the rank MARGINAL, and the tie goes to libav by
// name, which costs about three times the CPU and 40 MiB more resident
// memory. Measured on Debian 12 decoding 120 s of a 192 kbit/s MP3:
//   gst-launch-1.0 filesrc location=F ! mpegaudioparse ! DECODER ! audioconvert ! fakesink
// under /usr/bin/time: avdec_mp3 0.14 s of CPU and 53 MiB at most resident,
// mpg123audiodec 0.04 s and 12 MiB. DecoderChoiceTest shows which one the
// device plugs. GStreamer 1.24 ranks mpg123 PRIMARY (commit 2dd65d87,
// "mpg123audiodec: Update rank from MARGINAL to PRIMARY"); there the rank is
// left as it is (checked at run time below), and this can go once 1.24 is
// the oldest supported.
void PreferMpg123() {
    guint highest = GST_RANK_MARGINAL;
    for (const char* name :
         {"avdec_mp3", "avdec_mp3float", "avdec_mp2", "avdec_mp2float", "avdec_mp1"}) {
        if (Feature feature = FindFeature(name); feature) {
            highest = std::max(highest, gst_plugin_feature_get_rank(feature.get()));
        }
    }
    Feature mpg123 = FindFeature("mpg123audiodec");
    if (mpg123 && gst_plugin_feature_get_rank(mpg123.get()) <= highest) {
        gst_plugin_feature_set_rank(mpg123.get(), highest + 1);
        mpg123Raised = true;
    }
}

// A parser or decoder of pictures (jpegdec's klass says Image, not Video).
// Demuxers are let through: their streams may hold sound.
bool WorksOnPictures(GstElementFactory* factory) {
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass == nullptr ||
        (std::strstr(klass, "Decoder") == nullptr && std::strstr(klass, "Parser") == nullptr)) {
        return false;
    }
    return std::strstr(klass, "Video") != nullptr || std::strstr(klass, "Image") != nullptr;
}

int OnAutoplugSelect(GstElement* decodebin, GstPad*, GstCaps*, GstElementFactory* factory,
                     gpointer) {
    if (mpg123Raised && std::strcmp(GST_OBJECT_NAME(factory), "mpg123audiodec") == 0) {
        NoteWorkaround(GST_OBJECT_CAST(decodebin), "mpg123 ranked above libav",
                       "GStreamer before 1.24 ranks libav's MP3 decoders alike, and libav wins "
                       "by name");
    }
    return WorksOnPictures(factory) ? kAutoplugExpose : kAutoplugTry;
}

}  // namespace

void InitMediaLayer() {
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        gst_init(nullptr, nullptr);
        InitMediaDebug();
        PreferMpg123();
    });
}

void KeepPicturesUndecoded(GstElement* decodebin) {
    g_signal_connect(decodebin, "autoplug-select", G_CALLBACK(OnAutoplugSelect), nullptr);
}

}  // namespace zorvel
