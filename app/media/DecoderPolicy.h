#pragma once

typedef struct _GstElement GstElement;

namespace zorvel {

// Initialises GStreamer once per process and makes decodebin prefer the light
// MP3 decoder (mpg123) over libav's, which otherwise wins the rank tie by name.
void InitMediaLayer();

// Keeps every video and image decoder out of the playbin's decoding chains: a
// picture nobody sees is never decoded.
void SkipPictureDecoders(GstElement* playbin);

}  // namespace zorvel
