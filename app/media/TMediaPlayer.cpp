#include "TMediaPlayer.h"

#include <utility>

#include "AudioOutput.h"
#include "Exception.h"
#include "MediaDebug.h"
#include "MediaLayerStart.h"
#include "MediaSession.h"
#include "PipelineThread.h"

namespace zorvel {

// Counts, not flags: a call that serves the window's events while it waits
// may meet a position tick, which asks the device again.
class TMediaPlayer::Calling {
public:
    explicit Calling(TMediaPlayer& player) : depth_(player.callDepth_) {
        ++depth_;
        ++player.calls_;
    }
    ~Calling() { --depth_; }
    Calling(const Calling&) = delete;
    Calling& operator=(const Calling&) = delete;

private:
    int& depth_;
};

TMediaPlayer::TMediaPlayer(AudioSinkFactory audioSink) : audioSink_(std::move(audioSink)) {}

void TMediaPlayer::SetWhileWaiting(WhileWaiting whileWaiting) {
    whileWaiting_ = std::move(whileWaiting);
}

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::GetReady() {
    if (!start_) {
        start_ = std::make_unique<MediaLayerStart>();
    }
}

void TMediaPlayer::WaitForMediaLayer(const CallBound& bound) {
    GetReady();
    if (!start_->WaitUntilStarted(bound.Left(), whileWaiting_)) {
        throw EMCIDeviceError("The media device did not respond within 10 s.");
    }
}

void TMediaPlayer::SetDisplay(VideoDisplay* display) {
    display_ = display;
}

VideoDisplay* TMediaPlayer::Display() const {
    return display_;
}

MediaMode TMediaPlayer::Mode() {
    if (lost_) {
        return lost_->mode;
    }
    if (!session_) {
        return MediaMode::NotOpen;
    }
    // Asked while a call waits: as last known, leaving the bus to that call.
    if (InCall()) {
        return session_->KnownMode();
    }
    const Calling calling(*this);
    MediaMode mode = MediaMode::Stopped;
    try {
        mode = session_->Mode();
    } catch (const EMCIDeviceError& error) {
        Record(error);
    }
    if (lost_) {
        return lost_->mode;
    }
    return session_ ? mode : MediaMode::NotOpen;
}

void TMediaPlayer::SetFileName(const std::string& fileName) {
    fileName_ = fileName;
}

void TMediaPlayer::Open() {
    Close();
    const Calling calling(*this);
    // GStreamer's start, where the open has to wait for it, is part of the open.
    const CallBound bound(MediaSession::kOpenBound);
    WaitForMediaLayer(bound);
    GST_CAT_INFO(zorvel_debug, "open \"%s\"", fileName_.c_str());
    session_ = std::make_unique<MediaSession>(fileName_, audioSink_, whileWaiting_, bound);
    lastPosition_ = 0;
}

std::int32_t TMediaPlayer::Length() {
    if (lost_) {
        return lost_->length;
    }
    return OpenSession().Length();
}

std::int32_t TMediaPlayer::Position() {
    if (InCall()) {
        return lastPosition_;
    }
    if (lost_) {
        return lost_->position;
    }
    if (!session_) {
        return 0;
    }
    const Calling calling(*this);
    try {
        lastPosition_ = session_->Position();
    } catch (const EMCIDeviceError& error) {
        Record(error);
    }
    return lost_ ? lost_->position : lastPosition_;
}

// A loss found by the call itself leaves its work to be done on how the
// device stood, as for a loss found earlier.
void TMediaPlayer::Seek(std::int32_t position) {
    ++seeks_;
    if (!lost_) {
        Recorded("seek", [position](MediaSession& session) { session.Seek(position); });
    }
    if (lost_) {
        lost_->Seek(position);
    }
}

// A server that went away while the device stood is found out as it starts
// to play: the file is opened afresh at once, on the server if it is back.
// When the loss is found in the same call, its own words stay the record.
void TMediaPlayer::Play() {
    const bool wasLost = lost_.has_value();
    if (!wasLost) {
        Recorded("play", [](MediaSession& session) { session.Play(); });
    }
    PlayAfresh(wasLost);
}

void TMediaPlayer::Pause() {
    const bool wasLost = lost_.has_value();
    if (!wasLost) {
        const bool resuming = session_ && session_->Paused();
        Recorded("pause", [](MediaSession& session) { session.Pause(); });
        if (!resuming) {
            return;
        }
    }
    if (lost_ && lost_->Paused()) {
        PlayAfresh(wasLost);
    }
}

void TMediaPlayer::PlayAfresh(bool recordFailure) {
    if (lost_ && Rejoin(recordFailure)) {
        Recorded("play afresh", [](MediaSession& session) { session.Play(); });
    }
}

void TMediaPlayer::Stop() {
    if (!lost_) {
        Recorded("stop", [](MediaSession& session) { session.Stop(); });
    }
    if (lost_) {
        lost_->Stop();
    }
}

// Its pipeline goes at once: the sound server's connection is shared by every
// sink of the process and made anew only once no sink holds the lost one.
void TMediaPlayer::SetAsideLostOutput() {
    if (session_ && session_->OutputLost()) {
        GST_CAT_INFO(zorvel_debug, "the output was lost at %d ms",
                     session_->OutputLost()->position);
        lost_ = session_->OutputLost();
        session_.reset();
    }
}

// The file opened afresh on an output that came back, standing where the
// sound stopped. While it is still away that fails (and is recorded, when
// asked); the device stands as it was, so the next try goes on.
bool TMediaPlayer::Rejoin(bool recordFailure) {
    GST_CAT_INFO(zorvel_debug, "opening afresh at %d ms", lost_->position);
    const Calling calling(*this);
    try {
        auto fresh = std::make_unique<MediaSession>(lost_->fileName, audioSink_, whileWaiting_,
                                                    CallBound(MediaSession::kOpenBound));
        fresh->Seek(lost_->position);
        session_ = std::move(fresh);
        lost_.reset();
        return true;
    } catch (const EMCIDeviceError& error) {
        GST_CAT_INFO(zorvel_debug, "opening afresh failed: %s", error.what());
        if (recordFailure) {
            lastError_ = error.what();
        }
        return false;
    }
}

template <typename Operation>
void TMediaPlayer::Recorded(const char* name, Operation operation) {
    MediaSession& session = OpenSession();
    GST_CAT_INFO(zorvel_debug, "%s", name);
    const Calling calling(*this);
    try {
        operation(session);
    } catch (const EPipelineStuck& error) {
        // Raised, unlike the others: the device is given up, and the user
        // would otherwise learn only later that nothing is open.
        Record(error);
        throw;
    } catch (const EMCIDeviceError& error) {
        Record(error);
    }
}

void TMediaPlayer::Record(const EMCIDeviceError& error) {
    GST_CAT_INFO(zorvel_debug, "recorded: %s", error.what());
    lastError_ = error.what();
    // A pipeline that did not answer is never touched again.
    if (session_ && session_->Stuck()) {
        session_.reset();
        return;
    }
    SetAsideLostOutput();
}

void TMediaPlayer::Close() {
    session_.reset();
    lost_.reset();
}

MediaSession& TMediaPlayer::OpenSession() {
    if (!session_) {
        throw EMCIDeviceError(kNoDeviceOpen);
    }
    return *session_;
}

}  // namespace zorvel
