#include "PositionFollow.h"

#include "PlayerState.h"

namespace zorvel {

void PositionTick(MediaDevice& device, SeekBar& bar) {
    UpdatingBar = true;
    if (!FileLoaded) {
        // Stays set, so bar moves are ignored until a file is loaded.
        return;
    }
    if (!Seeking) {
        bar.SetPosition(device.Position());
    }
    UpdatingBar = false;
}

namespace {

// Clears Seeking however the seek ends: left set by an error, it would keep
// the bar from following playback until some later seek succeeded.
class SeekingScope {
public:
    SeekingScope() { Seeking = true; }
    ~SeekingScope() { Seeking = false; }
    SeekingScope(const SeekingScope&) = delete;
    SeekingScope& operator=(const SeekingScope&) = delete;
};

}  // namespace

void SeekHandler(MediaDevice& device, const SeekBar& bar) {
    if (UpdatingBar) {
        return;
    }
    const SeekingScope seeking;
    device.Stop();
    device.Seek(bar.Position());
    device.Play();
}

}  // namespace zorvel
