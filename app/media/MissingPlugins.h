#pragma once

#include <string>
#include <vector>

typedef struct _GstMessage GstMessage;

namespace zorvel {

// The device's text for a file whose streams are all pictures or subtitles.
inline constexpr const char* kNoSound = "The file has no sound.";

// What decodebin lacked for a file, from its missing-plugin messages, to
// explain the "missing a plug-in" error that follows them. Only what could
// carry sound is named: a container's demuxer or a sound decoder. Without
// one of those, installing plug-ins gives no sound: the file has none.
class MissingPlugins {
public:
    // Notes what a missing-plugin message says is missing; any other
    // message is let be.
    void Note(GstMessage* message);
    // The text of an ERROR message: for a missing plug-in, GStreamer's text
    // and what is missing ("Your GStreamer installation is missing a
    // plug-in: Advanced Streaming Format (ASF) demuxer."), or kNoSound;
    // `text` for any other error.
    std::string Explain(GstMessage* errorMessage, std::string text) const;

private:
    std::vector<std::string> descriptions_;  // each once, in the order met
};

}  // namespace zorvel
