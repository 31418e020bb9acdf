#include "TMediaPlayer.h"

#include <utility>

#include "AudioOutput.h"
#include "DecoderPolicy.h"
#include "Exception.h"
#include "MediaSession.h"

namespace zorvel {

TMediaPlayer::TMediaPlayer(AudioSinkFactory audioSink) : audioSink_(std::move(audioSink)) {
    InitMediaLayer();
}

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::SetDisplay(TPanel* panel) {
    display_ = panel;
}

TPanel* TMediaPlayer::Display() const {
    return display_;
}

MediaMode TMediaPlayer::Mode() {
    return session_ ? session_->Mode() : MediaMode::NotOpen;
}

void TMediaPlayer::SetFileName(const std::string& fileName) {
    fileName_ = fileName;
}

void TMediaPlayer::Open() {
    Close();
    gst::Element sink = audioSink_ ? gst::Element::SinkRef(audioSink_()) : DefaultAudioOutput();
    if (!sink) {
        throw EMCIDeviceError("Unknown error code");
    }
    session_ = std::make_unique<MediaSession>(fileName_, std::move(sink));
}

std::int32_t TMediaPlayer::Length() {
    return OpenSession().Length();
}

std::int32_t TMediaPlayer::Position() {
    return session_ ? session_->Position() : 0;
}

void TMediaPlayer::Seek(std::int32_t position) {
    MediaSession& session = OpenSession();
    try {
        session.Seek(position);
    } catch (const EMCIDeviceError& error) {
        Record(error.what());
    }
}

void TMediaPlayer::Play() {
    MediaSession& session = OpenSession();
    try {
        session.Play();
    } catch (const EMCIDeviceError& error) {
        Record(error.what());
    }
}

void TMediaPlayer::Pause() {
    MediaSession& session = OpenSession();
    try {
        session.Pause();
    } catch (const EMCIDeviceError& error) {
        Record(error.what());
    }
}

void TMediaPlayer::Stop() {
    MediaSession& session = OpenSession();
    try {
        session.Stop();
    } catch (const EMCIDeviceError& error) {
        Record(error.what());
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

void TMediaPlayer::Record(const std::string& error) {
    lastError_ = error;
}

}  // namespace zorvel
