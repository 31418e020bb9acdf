#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "AudioOutput.h"
#include "CallBound.h"
#include "Exception.h"
#include "LostOutput.h"
#include "MediaDevice.h"
#include "MediaMode.h"
#include "VideoDisplay.h"
#include "WhileWaiting.h"

namespace zorvel {

class MediaLayerStart;
class MediaSession;

// The media device over GStreamer. Positions and lengths are in milliseconds.
// Every call belongs on one thread (the UI thread) and returns in bounded
// time, each in all however many steps it takes: Open 1 s to close the file
// before and 10 s to open the new one; Position, Seek, Play, Pause, Stop and
// Mode 5 s (a PLAY or PAUSE that opens the file afresh once the sound server
// is back: 10 s and 5 s); Close 1 s. A pipeline that does not answer within
// its bound is given up for good. Which errors each
// operation raises and which it records is MediaDevice's contract; Mode()
// records as Position() does.
class TMediaPlayer final : public MediaDevice {
public:
    // Empty factory: the desktop's default audio output (an open fails with a
    // clear EMCIDeviceError when no real output can be had). GStreamer is not
    // touched here: it starts at the first Open, or earlier through GetReady.
    explicit TMediaPlayer(AudioSinkFactory audioSink = {});
    // Closes the device. A pipeline's thread is joined once the pipeline has
    // stopped within the close's second; one still busy then (or one given
    // up as stuck) is detached and finishes on its own. So is GStreamer's
    // start, should it still be under way a second on.
    ~TMediaPlayer() override;
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    // Starts the media layer (once per process) on a thread of its own and
    // returns at once, so that the first Open does not pay for it (with a new
    // GStreamer registry that is a scan of every plugin). A program calls it
    // once its window is shown. Open waits for a start still under way within
    // its own bound, serving whileWaiting; an Open with no GetReady before it
    // starts the media layer itself that way.
    void GetReady();

    // What the UI thread does while a call into the media layer takes long
    // (the window's painting and timers). A position asked meanwhile is the
    // last one read, so a tick then changes nothing.
    void SetWhileWaiting(WhileWaiting whileWaiting);

    void SetDisplay(VideoDisplay* display);  // kept; nothing is ever shown there
    VideoDisplay* Display() const;
    MediaMode Mode();  // the device's own mode (at end counts as Stopped)

    void SetFileName(const std::string& fileName) override;
    const std::string& FileName() const { return fileName_; }
    void Open() override;
    std::int32_t Length() override;
    std::int32_t Position() override;
    void Seek(std::int32_t position) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Close() override;

    // Whether a call into the media layer is under way: it may be serving the
    // window's events (SetWhileWaiting), so whatever runs there must not call
    // the device but for Position() and Mode().
    bool InCall() const { return callDepth_ > 0; }
    // How many calls have reached the media layer so far: what was read of
    // the device stands as long as the count does (for those who follow it
    // without polling it).
    std::uint64_t Calls() const { return calls_; }
    // How many seeks were asked so far (the seek bar's, STOP's): the place
    // played jumped each time (for those who tell the desktop).
    std::uint64_t Seeks() const { return seeks_; }

    // The last device error recorded instead of raised (seek, play, pause,
    // stop, or the stream while it played); empty when there was none.
    const std::string& LastError() const { return lastError_; }

private:
    MediaSession& OpenSession();  // raises "No MCI device open" when closed
    // Runs an operation whose device errors are recorded, not raised.
    template <typename Operation>
    void Recorded(const char* name, Operation operation);
    // Keeps the error as LastError(); gives up a session that did not answer.
    void Record(const EMCIDeviceError& error);
    // A session whose output was lost gives way to how it stood (lost_).
    void SetAsideLostOutput();
    // Opens the file afresh where its sound stopped; true once that worked.
    bool Rejoin(bool recordFailure);
    void PlayAfresh(bool recordFailure);  // a device whose output was lost, once it is back

    // Waits for the media layer's start (begun here if need be).
    void WaitForMediaLayer(const CallBound& bound);

    // Marks the calls that may serve whileWaiting_.
    class Calling;

    AudioSinkFactory audioSink_;
    WhileWaiting whileWaiting_;
    int callDepth_ = 0;
    std::uint64_t calls_ = 0;
    std::uint64_t seeks_ = 0;
    std::int32_t lastPosition_ = 0;
    VideoDisplay* display_ = nullptr;
    std::string fileName_;
    std::string lastError_;
    std::unique_ptr<MediaSession> session_;
    std::optional<LostOutput> lost_;          // instead of a session, while its output is lost
    std::unique_ptr<MediaLayerStart> start_;  // GStreamer's start, once GetReady asked for it
};

}  // namespace zorvel
