#pragma once

typedef struct _GstElement GstElement;

namespace zorvel {

// Lets only plausible decoded audio reach the output's converter: a header
// that claims, say, 2 147 483 647 Hz makes GStreamer's resampler ask for
// gigabytes and abort the whole process. Such a file now fails to open with
// a stream error instead.
void GuardAudioFormat(GstElement* playbin);

}  // namespace zorvel
