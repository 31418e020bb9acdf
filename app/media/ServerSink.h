#pragma once

#include <gst/audio/gstaudiobasesink.h>

namespace zorvel {

// GObject's casts without the C-style cast of GStreamer's macros; the caller
// has checked the type.
template <typename To, typename From>
To* As(From* object) {
    return static_cast<To*>(static_cast<void*>(object));
}

// The output as an audio sink that keeps a stream on a sound server behind
// its own clock (pulsesink), once it has made that stream; nothing for any
// other output (a test's capture) or before.
GstAudioBaseSink* ServerSink(GstElement* output);

}  // namespace zorvel
