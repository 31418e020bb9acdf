#include "SoundServer.h"

#include <algorithm>

#include "Pactl.h"
#include "PrivatePipeWire.h"
#include "PrivatePulse.h"

namespace zorvel::testing {

const char* SoundServerName(SoundServerKind kind) {
    return kind == SoundServerKind::kPipeWire ? "pipewire" : "pulseaudio";
}

int SoundServer::PlayingStreams() const {
    const auto streams = Pactl(Address(), {"list", "short", "sink-inputs"});
    return streams ? static_cast<int>(std::count(streams->begin(), streams->end(), '\n')) : -1;
}

std::unique_ptr<SoundServer> StartSoundServer(SoundServerKind kind, const std::string& sinkName) {
    if (kind == SoundServerKind::kPipeWire) {
        return std::make_unique<PrivatePipeWire>(sinkName);
    }
    return std::make_unique<PrivatePulse>(sinkName);
}

}  // namespace zorvel::testing
