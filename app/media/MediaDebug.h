#pragma once

// The media device's debug category: GST_DEBUG=zorvel:5 shows its calls, its
// waits and GStreamer's details of every error. Silent unless asked for.

#include <gst/gst.h>

GST_DEBUG_CATEGORY_EXTERN(zorvel_debug);

namespace zorvel {

// Registers the category; GStreamer must be initialised.
void InitMediaDebug();

}  // namespace zorvel
