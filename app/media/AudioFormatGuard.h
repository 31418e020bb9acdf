#pragma once

#include "GstHandles.h"

namespace zorvel {

// A filter that lets only plausible decoded audio reach the converter: a
// header that claims, say, 2 147 483 647 Hz makes GStreamer's resampler ask
// for gigabytes and abort the whole process. Such a file fails to open with a
// stream error instead. Floating, for a bin to take.
GstElement* MakeAudioFormatGuard();

}  // namespace zorvel
