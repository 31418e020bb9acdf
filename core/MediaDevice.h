#pragma once

#include <cstdint>
#include <string>

namespace zorvel {

// The media device as the player core drives it. Positions and lengths are in
// the device's own unit; the core never converts them.
//
// Errors are EMCIDeviceError and take one of two ways, fixed per operation:
// - raised: the operation ends with it, and the core lets it travel out of the
//   running handler to the error box;
// - recorded: the device keeps it for itself (the real one as LastError()) and
//   the operation returns as if it had succeeded; the core never sees it.
// A device whose calls are bounded in time (the real one: 10 s for Open, 5 s
// for the others) also raises "The media device did not respond within N s."
// from Open, Seek, Play, Pause and Stop when the media layer does not answer
// in time (N the seconds its call was given: 5, or what was left of Open's
// 10), and counts as closed from then on.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;

    // 1. Store the name to open; nothing happens on the device. Never raises.
    virtual void SetFileName(const std::string& fileName) = 0;
    // 2. Close any open device (a failing close is neither raised nor
    //    recorded), open the stored name and wait until it is ready, stopped at
    //    its start. A failure raises the media layer's own text, or "Unknown
    //    error code" when it has none, and leaves the device closed.
    virtual void Open() = 0;
    // 3. The length. Raises kNoDeviceOpen on a closed device; nothing else.
    virtual std::int32_t Length() = 0;
    // 4. The current position, also of a closed device (no check that one is
    //    open). Never raises: a device error is recorded, and one that does
    //    not answer within its bound is recorded too, the device then closed.
    virtual std::int32_t Position() = 0;
    // 5. Move to a position and wait. Raises kNoDeviceOpen on a closed device;
    //    device errors are recorded.
    virtual void Seek(std::int32_t position) = 0;
    // 6. Play from the current position (rewinding first when at the end),
    //    without waiting. Raises kNoDeviceOpen on a closed device; device
    //    errors are recorded, and so is an error of the stream while it plays
    //    (by the operation that meets it next).
    virtual void Play() = 0;
    // 7. Toggle: pause when playing, resume when paused (a failed resume plays
    //    as 6 does), else nothing. Raises kNoDeviceOpen on a closed device;
    //    device errors are recorded.
    virtual void Pause() = 0;
    // 8. Stop and wait, keeping the position. Raises kNoDeviceOpen on a closed
    //    device; device errors are recorded.
    virtual void Stop() = 0;
    // 9. Close the device and wait until nothing plays. Never raises; a device
    //    that does not answer within its bound is left to finish on its own.
    virtual void Close() = 0;
};

}  // namespace zorvel
