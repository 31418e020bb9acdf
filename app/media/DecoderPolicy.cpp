#include "DecoderPolicy.h"

#include <gst/gst.h>

#include <cstring>
#include <mutex>

#include "GstHandles.h"

namespace zorvel {
namespace {

// decodebin's GstAutoplugSelectResult, which GStreamer does not install.
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugSkip = 2;

void RaiseRank(const char* factoryName, guint aboveFactory) {
    GstRegistry* registry = gst_registry_get();
    gst::ObjectHandle<GstPluginFeature> feature = gst::ObjectHandle<GstPluginFeature>::TakeRef(
        gst_registry_lookup_feature(registry, factoryName));
    if (feature) {
        gst_plugin_feature_set_rank(feature.get(), aboveFactory + 1);
    }
}

guint HighestMp3Rank() {
    guint highest = GST_RANK_MARGINAL;
    for (const char* name : {"avdec_mp3", "avdec_mp3float", "avdec_mp2float", "mpg123audiodec"}) {
        gst::ObjectHandle<GstPluginFeature> feature = gst::ObjectHandle<GstPluginFeature>::TakeRef(
            gst_registry_lookup_feature(gst_registry_get(), name));
        if (feature && gst_plugin_feature_get_rank(feature.get()) > highest) {
            highest = gst_plugin_feature_get_rank(feature.get());
        }
    }
    return highest;
}

bool IsPictureDecoder(GstElementFactory* factory) {
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass == nullptr || std::strstr(klass, "Decoder") == nullptr) {
        return false;
    }
    return std::strstr(klass, "Video") != nullptr || std::strstr(klass, "Image") != nullptr;
}

int OnAutoplugSelect(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
    return IsPictureDecoder(factory) ? kAutoplugSkip : kAutoplugTry;
}

bool IsDecodebin(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory != nullptr &&
           std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE_CAST(factory)),
                       "decodebin") == 0;
}

void OnElementSetup(GstElement*, GstElement* element, gpointer) {
    if (IsDecodebin(element)) {
        g_signal_connect(element, "autoplug-select", G_CALLBACK(OnAutoplugSelect), nullptr);
    }
}

}  // namespace

void InitMediaLayer() {
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        gst_init(nullptr, nullptr);
        RaiseRank("mpg123audiodec", HighestMp3Rank());
    });
}

void SkipPictureDecoders(GstElement* playbin) {
    g_signal_connect(playbin, "element-setup", G_CALLBACK(OnElementSetup), nullptr);
}

}  // namespace zorvel
