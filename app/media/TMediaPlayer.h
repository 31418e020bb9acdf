#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "AudioOutput.h"
#include "Exception.h"
#include "LostOutput.h"
#include "MediaDevice.h"
#include "MediaMode.h"
#include "VideoDisplay.h"
#include "WhileWaiting.h"

namespace zorvel {

class MediaSession;

// The media device over GStreamer. Positions and lengths are in milliseconds.
// Every call belongs on one thread (the UI thread) and returns in bounded
// time: 10 s for Open, 5 s for the others, 1 s for closing; a pipeline that
// does not answer within its bound is given up for good. Which errors each
// operation raises and which it records is MediaDevice's contract; Mode()
// records as Position() does.
class TMediaPlayer final : public MediaDevice {
public:
    // Empty factory: the desktop's default audio output (an open fails with a
    // clear EMCIDeviceError when no real output can be had). GStreamer is not
    // touched here: it starts at the first Open, or earlier through GetReady.
    explicit TMediaPlayer(AudioSinkFactory audioSink = {});
    ~TMediaPlayer() override;  // closes the device, joins streaming threads
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    // Starts the media layer now (once per process), so that the first Open
    // does not pay for it. A program calls it once its window is shown.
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

    // Marks the calls that may serve whileWaiting_.
    class Calling;

    AudioSinkFactory audioSink_;
    WhileWaiting whileWaiting_;
    int callDepth_ = 0;
    std::uint64_t calls_ = 0;
    std::int32_t lastPosition_ = 0;
    VideoDisplay* display_ = nullptr;
    std::string fileName_;
    std::string lastError_;
    std::unique_ptr<MediaSession> session_;
    std::optional<LostOutput> lost_;  // instead of a session, while its output is lost
};

}  // namespace zorvel
