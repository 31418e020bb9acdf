#pragma once

// What the sound cases drive: the device as the program drives it, or a plain
// playbin into the same server as the yardstick. Each is opened on creation.

#include <functional>
#include <memory>
#include <string>

namespace zorvel::bench {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play() = 0;    // from opened or stopped
    virtual void Pause() = 0;   // playing to paused
    virtual void Resume() = 0;  // paused to playing
    virtual void Stop() = 0;    // back to the start, silent
    virtual void SeekWhilePlaying(int ms) = 0;
    virtual int Position() = 0;  // ms
};

using PlayerMaker = std::function<std::unique_ptr<SoundPlayer>()>;

PlayerMaker DeviceOf(const std::string& path);
PlayerMaker PlaybinOf(const std::string& path);
// A playbin left in NULL: its PLAY goes straight from NULL to PLAYING.
PlayerMaker FreshPlaybinOf(const std::string& path);

}  // namespace zorvel::bench
