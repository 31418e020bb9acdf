#pragma once

#include <string>

#include "GstHandles.h"

namespace zorvel {

// The pipeline for one file: the file's first sound stream is decoded,
// converted to whatever the output takes and played; every other stream (a
// picture, subtitles, a second sound) is dropped undecoded. No queue of our
// own stands between the decoder and the output, so playing costs one
// streaming thread and the output's own.
class SoundPipeline {
public:
    // Builds the pipeline around `output`; nothing is opened yet, but the
    // file's name is checked and a WAV's chunk headers read (it may block on
    // a slow disk). Raises EMCIDeviceError for a file that is no regular file
    // or when a needed element is missing.
    SoundPipeline(const std::string& fileName, gst::Element output);

    GstElement* Pipeline() const { return pipeline_.get(); }
    GstElement* Output() const { return output_; }  // held by the pipeline

    // Hands the pipeline over (for the thread that will release it).
    gst::Element Release() { return std::move(pipeline_); }

private:
    gst::Element pipeline_;
    GstElement* output_;
};

// Once `pipeline` (a SoundPipeline's) stands prerolled: its output keeps the
// format it took for good.
void KeepOutputFormat(GstElement* pipeline);

// Whether a seek in `pipeline` (prerolled) must name its stop: GStreamer's AU
// reader takes a segment with no stop for one that stops at naught, so a seek
// in a Sun AU file without a stop ends its stream. auparse to date: its sink
// event handler converts the missing stop (-1) as a byte count, in 1.22 and
// on GStreamer's main branch at 4cdf9d97 (2026). UpstreamFaultsTest's
// AnAuSeekWithoutAStopEndsTheStream fails once it no longer does, and this can
// go then.
bool SeeksNeedTheirStop(GstElement* pipeline);

}  // namespace zorvel
