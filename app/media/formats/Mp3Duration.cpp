#include "Mp3Duration.h"

#include <cmath>
#include <utility>

#include "ForwardReader.h"
#include "FrameWalk.h"
#include "Mp3Tags.h"
#include "SampledLength.h"

namespace zorvel {

std::optional<std::int64_t> Mp3DurationFromFrames(const std::string& fileName, Mp3WalkLimits limits,
                                                  std::stop_token stop) {
    ForwardReader reader(fileName);
    if (!reader.IsOpen()) {
        return std::nullopt;
    }
    const AudioSpan span = FindAudioSpan(reader);
    if (span.begin >= span.end) {
        return std::nullopt;
    }
    FrameWalk walk(reader, span.end, std::move(stop));
    std::int64_t ns = 0;
    if (span.end - span.begin <= limits.whole) {
        ns = walk.Walk(span.begin, span.end, false).time.Nanoseconds();
    } else {
        ns = std::llround(SampledSeconds(walk, span.begin, span.end, limits.sampled) * 1e9);
    }
    if (walk.Stopped() || !walk.FoundAny() || ns == 0) {
        return std::nullopt;
    }
    return ns;
}

}  // namespace zorvel
