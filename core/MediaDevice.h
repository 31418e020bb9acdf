#pragma once

#include <cstdint>
#include <string>

namespace zorvel {

// The media device as the player core drives it. Positions and lengths are in
// the device's own unit; the core never converts them. Every operation may
// raise EMCIDeviceError where its contract says so.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;

    // 1. Store the name to open; nothing happens on the device.
    virtual void SetFileName(const std::string& fileName) = 0;
    // 2. Close any open device (a failing close is not reported), open the
    //    stored name and wait until it is ready, stopped at its start.
    virtual void Open() = 0;
    // 3. The length; raises kNoDeviceOpen on a closed device.
    virtual std::int32_t Length() = 0;
    // 4. The current position; never raises.
    virtual std::int32_t Position() = 0;
    // 5. Move to a position and wait; raises kNoDeviceOpen on a closed device.
    virtual void Seek(std::int32_t position) = 0;
    // 6. Play from the current position (rewinding first when at the end),
    //    without waiting; raises kNoDeviceOpen on a closed device.
    virtual void Play() = 0;
    // 7. Toggle: pause when playing, resume when paused, else nothing;
    //    raises kNoDeviceOpen on a closed device.
    virtual void Pause() = 0;
    // 8. Stop and wait, keeping the position; raises kNoDeviceOpen on a
    //    closed device.
    virtual void Stop() = 0;
    // 9. Close the device and wait until nothing plays.
    virtual void Close() = 0;
};

}  // namespace zorvel
