#include "AudioFormatGuard.h"

#include <gst/gst.h>

namespace zorvel {
namespace {

// Above any real recording (the highest in use is 384 kHz); the resampler
// copes well beyond this.
constexpr const char* kPlausibleAudio = "audio/x-raw, rate=(int)[1, 768000], channels=(int)[1, 64]";

}  // namespace

GstElement* MakeAudioFormatGuard() {
    GstElement* filter = gst_element_factory_make("capsfilter", kFormatGuardName);
    if (filter != nullptr) {
        gst::Caps caps(gst_caps_from_string(kPlausibleAudio));
        g_object_set(filter, "caps", caps.get(), nullptr);
    }
    return filter;
}

}  // namespace zorvel
