#include "TMediaPlayer.h"

#include <optional>
#include <utility>

#include "AudioOutput.h"
#include "DecoderPolicy.h"
#include "Exception.h"
#include "MediaSession.h"
#include "PipelineThread.h"

namespace zorvel {

class TMediaPlayer::Calling {
public:
    explicit Calling(TMediaPlayer& player) : flag_(player.calling_) { flag_ = true; }
    ~Calling() { flag_ = false; }
    Calling(const Calling&) = delete;
    Calling& operator=(const Calling&) = delete;

private:
    bool& flag_;
};

TMediaPlayer::TMediaPlayer(AudioSinkFactory audioSink) : audioSink_(std::move(audioSink)) {}

void TMediaPlayer::SetWhileWaiting(WhileWaiting whileWaiting) {
    whileWaiting_ = std::move(whileWaiting);
}

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::GetReady() {
    InitMediaLayer();
}

void TMediaPlayer::SetDisplay(TPanel* panel) {
    display_ = panel;
}

TPanel* TMediaPlayer::Display() const {
    return display_;
}

MediaMode TMediaPlayer::Mode() {
    if (!session_) {
        return MediaMode::NotOpen;
    }
    const Calling calling(*this);
    const MediaMode mode = session_->Mode();
    CollectFailure();
    return session_ ? mode : MediaMode::NotOpen;
}

void TMediaPlayer::SetFileName(const std::string& fileName) {
    fileName_ = fileName;
}

void TMediaPlayer::Open() {
    Close();
    InitMediaLayer();
    const Calling calling(*this);
    session_ = std::make_unique<MediaSession>(fileName_, audioSink_, whileWaiting_);
}

std::int32_t TMediaPlayer::Length() {
    return OpenSession().Length();
}

std::int32_t TMediaPlayer::Position() {
    if (calling_) {
        return lastPosition_;
    }
    if (!session_) {
        return 0;
    }
    const Calling calling(*this);
    std::int32_t position = 0;
    try {
        position = session_->Position();
    } catch (const EMCIDeviceError& error) {
        lastError_ = error.what();
    }
    CollectFailure();
    lastPosition_ = position;
    return position;
}

void TMediaPlayer::Seek(std::int32_t position) {
    Recorded([position](MediaSession& session) { session.Seek(position); });
}

void TMediaPlayer::Play() {
    Recorded([](MediaSession& session) { session.Play(); });
}

void TMediaPlayer::Pause() {
    Recorded([](MediaSession& session) { session.Pause(); });
}

void TMediaPlayer::Stop() {
    Recorded([](MediaSession& session) { session.Stop(); });
}

template <typename Operation>
void TMediaPlayer::Recorded(Operation operation) {
    MediaSession& session = OpenSession();
    const Calling calling(*this);
    try {
        operation(session);
    } catch (const EPipelineStuck&) {
        // Not recorded like the others: the device is given up, and the user
        // would otherwise learn only later that nothing is open.
        session_.reset();
        throw;
    } catch (const EMCIDeviceError& error) {
        lastError_ = error.what();
    }
    CollectFailure();
}

void TMediaPlayer::CollectFailure() {
    if (!session_) {
        return;
    }
    if (std::optional<std::string> failure = session_->TakeFailure()) {
        lastError_ = *failure;
    }
    // A pipeline that did not answer is never touched again.
    if (session_->Stuck()) {
        session_.reset();
    }
}

void TMediaPlayer::Close() {
    session_.reset();
}

MediaSession& TMediaPlayer::OpenSession() {
    if (!session_) {
        throw EMCIDeviceError(kNoDeviceOpen);
    }
    return *session_;
}

}  // namespace zorvel
