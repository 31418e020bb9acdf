#pragma once

#include "GstHandles.h"

namespace zorvel {

// The desktop's default audio output, owned: the sound
// server's sink, else ALSA's default device. Raises EMCIDeviceError with
// GStreamer's text when neither can be opened; it never falls back to a sink
// that plays into nothing.
gst::Element DefaultAudioOutput();

}  // namespace zorvel
