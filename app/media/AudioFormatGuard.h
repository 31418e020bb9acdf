#pragma once

#include "GstHandles.h"

namespace zorvel {

// Its name in the pipeline.
inline constexpr const char* kFormatGuardName = "format-guard";

// A filter that lets only plausible decoded audio reach the converter: a
// header that claims, say, 2 147 483 647 Hz makes GStreamer's resampler ask
// for gigabytes and abort the whole process (audioresample in 1.22: g_malloc
// of 266 GB, "failed to allocate"). Such a file fails to open with a stream
// error instead. UpstreamFaultsTest's TheResamplerAbortsOnAnAbsurdRate fails
// once the resampler refuses such a rate instead, and this can go then.
// Floating, for a bin to take.
GstElement* MakeAudioFormatGuard();

}  // namespace zorvel
