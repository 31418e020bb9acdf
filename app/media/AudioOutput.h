#pragma once

#include <functional>

#include "GstHandles.h"

namespace zorvel {

// Makes the audio output element for each opened file (a new, floating
// GstElement*); tests pass one that captures what would be heard.
using AudioSinkFactory = std::function<GstElement*()>;

// The desktop's default audio output, owned: the sound server's sink, else
// ALSA's default device. Raises EMCIDeviceError with GStreamer's text when
// neither can be opened; it never falls back to a sink that plays into
// nothing. It may block while a sound server does not answer.
gst::Element DefaultAudioOutput();

}  // namespace zorvel
