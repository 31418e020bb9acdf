#pragma once

typedef struct _GstElement GstElement;

namespace zorvel {

// Initialises GStreamer once per process and makes decodebin prefer the light
// MP3 decoder (mpg123) over libav's, which otherwise wins the rank tie by name.
void InitMediaLayer();

// A decodebin hands every picture stream out as it comes from the demuxer:
// no parser or decoder is ever plugged for a picture nobody sees.
void KeepPicturesUndecoded(GstElement* decodebin);

}  // namespace zorvel
