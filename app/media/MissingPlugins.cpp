/*
 * Collects descriptions of missing GStreamer elements that could have carried sound and builds the
 * error text from them. Note filters and stores them as messages arrive; Explain reads the list
 * once the error comes. Messages must therefore be noted before the error is explained, or a file
 * with sound is reported as having none.
 */
#include "MissingPlugins.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "GstHandles.h"

namespace zorvel {
namespace {

// Media types GStreamer gives no description flags for but that name no sound.
constexpr std::array<std::string_view, 5> kSilentMediaTypes = {"video/", "image/", "text/",
                                                               "subpicture/", "subtitle/"};

// A missing decoder of pictures or subtitles would give no sound; every
// other missing element (a demuxer, a sound decoder, an unknown kind) might.
bool CouldCarrySound(const GstStructure& details) {
    const gchar* type = gst_structure_get_string(&details, "type");
    GstCaps* caps = nullptr;
    // Only a decoder with readable caps can be ruled out; any doubt counts as possible sound.
    if (type == nullptr || std::string_view(type) != "decoder" ||
        !gst_structure_get(&details, "detail", GST_TYPE_CAPS, &caps, nullptr)) {
        return true;
    }
    // gst_structure_get hands over a reference to the caps, which this releases on every return
    // below.
    const gst::Caps held(caps);
    const GstPbUtilsCapsDescriptionFlags flags = gst_pb_utils_get_caps_description_flags(caps);
    // A container counts because sound may lie inside it; a type flagged as video alone gives
    // false.
    if (flags != 0) {
        return (flags & (GST_PBUTILS_CAPS_DESCRIPTION_FLAG_CONTAINER |
                         GST_PBUTILS_CAPS_DESCRIPTION_FLAG_AUDIO)) != 0;
    }
    const std::string_view name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return std::none_of(kSilentMediaTypes.begin(), kSilentMediaTypes.end(),
                        [name](std::string_view silent) { return name.starts_with(silent); });
}

bool IsMissingPlugin(GstMessage* errorMessage) {
    GError* failure = nullptr;
    gst_message_parse_error(errorMessage, &failure, nullptr);
    const gst::Error error(failure);
    return g_error_matches(error.get(), GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN) != FALSE;
}

}  // namespace

void MissingPlugins::Note(GstMessage* message) {
    if (!gst_is_missing_plugin_message(message) ||
        !CouldCarrySound(*gst_message_get_structure(message))) {
        return;
    }
    gst_pb_utils_init();  // once per process; the descriptions' translations
    const gst::String description(gst_missing_plugin_message_get_description(message));
    // Two streams lacking the same decoder can give the same description, which is listed once.
    if (description && std::find(descriptions_.begin(), descriptions_.end(), description.get()) ==
                           descriptions_.end()) {
        descriptions_.emplace_back(description.get());
    }
}

std::string MissingPlugins::Explain(GstMessage* errorMessage, std::string text) const {
    if (!IsMissingPlugin(errorMessage)) {
        return text;
    }
    if (descriptions_.empty()) {
        return kNoSound;
    }
    // The full stop moves to the end: "missing a plug-in." with A and B noted becomes "missing a
    // plug-in: A, B."
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    for (std::size_t i = 0; i < descriptions_.size(); ++i) {
        text += (i == 0 ? ": " : ", ") + descriptions_[i];
    }
    return text + ".";
}

}  // namespace zorvel
