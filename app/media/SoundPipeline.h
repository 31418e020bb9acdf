#pragma once

#include <string>

#include "GstHandles.h"

namespace zorvel {

// The pipeline for one file: the file's first sound stream is decoded,
// converted to whatever the output takes and played; every other stream (a
// picture, subtitles, a second sound) is drained undecoded. No queue of our
// own stands between the decoder and the output, so playing costs one
// streaming thread and the output's own.
class SoundPipeline {
public:
    // Builds the pipeline around `output`; nothing is opened yet. Raises
    // EMCIDeviceError when a needed element is missing.
    SoundPipeline(const std::string& fileName, gst::Element output);

    GstElement* Pipeline() const { return pipeline_.get(); }
    GstElement* Output() const { return output_; }  // held by the pipeline

    // Hands the pipeline over (for the thread that will release it).
    gst::Element Release() { return std::move(pipeline_); }

private:
    gst::Element pipeline_;
    GstElement* output_;
};

}  // namespace zorvel
