#include "AudioFormatGuard.h"

#include <gst/gst.h>

#include "GstHandles.h"

namespace zorvel {
namespace {

// Above any real recording (the highest in use is 384 kHz); the resampler
// copes well beyond this.
constexpr const char* kPlausibleAudio = "audio/x-raw, rate=(int)[1, 768000], channels=(int)[1, 64]";

}  // namespace

void GuardAudioFormat(GstElement* playbin) {
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (filter == nullptr) {
        return;  // coreelements is always there; without it nothing plays anyway
    }
    gst::Caps caps(gst_caps_from_string(kPlausibleAudio));
    g_object_set(filter, "caps", caps.get(), nullptr);
    // playbin sinks the floating reference.
    g_object_set(playbin, "audio-filter", filter, nullptr);
}

}  // namespace zorvel
