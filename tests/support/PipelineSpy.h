#pragma once

// Looks into the pipeline that holds a sink: which elements it made.

#include <memory>
#include <string>
#include <vector>

#include "TMediaPlayer.h"

namespace zorvel::testing {

struct ElementInfo {
    std::string factory;  // e.g. "mpg123audiodec"
    std::string klass;    // e.g. "Codec/Decoder/Audio"
};

// Wraps a sink factory and remembers (without holding it) the last sink made.
class PipelineSpy {
public:
    explicit PipelineSpy(AudioSinkFactory inner);
    AudioSinkFactory Factory() const;

    // Every element of the pipeline that holds the last sink; empty when that
    // sink is gone.
    std::vector<ElementInfo> Elements() const;
    // Factory names of the decoders among them (decoding bins left out).
    std::vector<std::string> Decoders() const;
    // Those of them that decode a picture (klass Video or Image).
    std::vector<std::string> PictureDecoders() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace zorvel::testing
