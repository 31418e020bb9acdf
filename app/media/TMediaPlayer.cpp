#include "TMediaPlayer.h"

#include <optional>
#include <utility>

#include "AudioOutput.h"
#include "DecoderPolicy.h"
#include "Exception.h"
#include "MediaSession.h"

namespace zorvel {

TMediaPlayer::TMediaPlayer(AudioSinkFactory audioSink) : audioSink_(std::move(audioSink)) {}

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
    const MediaMode mode = session_->Mode();
    CollectFailure();
    return mode;
}

void TMediaPlayer::SetFileName(const std::string& fileName) {
    fileName_ = fileName;
}

void TMediaPlayer::Open() {
    Close();
    InitMediaLayer();
    // The desktop's output converts for itself; a test's sink may insist on
    // one format.
    const MediaSession::Output output =
        audioSink_ ? MediaSession::Output::NeedsConversion : MediaSession::Output::TakesAnyFormat;
    gst::Element sink = audioSink_ ? gst::Element::SinkRef(audioSink_()) : DefaultAudioOutput();
    if (!sink) {
        throw EMCIDeviceError("Unknown error code");
    }
    session_ = std::make_unique<MediaSession>(fileName_, std::move(sink), output);
}

std::int32_t TMediaPlayer::Length() {
    return OpenSession().Length();
}

std::int32_t TMediaPlayer::Position() {
    if (!session_) {
        return 0;
    }
    const std::int32_t position = session_->Position();
    CollectFailure();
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
    try {
        operation(session);
    } catch (const EMCIDeviceError& error) {
        lastError_ = error.what();
    }
    CollectFailure();
}

void TMediaPlayer::CollectFailure() {
    if (std::optional<std::string> failure = session_->TakeFailure()) {
        lastError_ = *failure;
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
