#pragma once

#include <cstdint>

#include "ForwardReader.h"

namespace zorvel {

// Where an MPEG audio file's frames may lie: after an ID3v2 tag at its
// start, before an ID3v1 and an APEv2 tag at its end. GStreamer's tag readers
// take these away before its parser sees the frames.
struct AudioSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};
AudioSpan FindAudioSpan(ForwardReader& reader);

}  // namespace zorvel
