#include "MprisPlayer.h"

#include <QDBusMessage>

#include "PlayerState.h"
#include "TApplication.h"
#include "Unit1.h"

namespace zorvel {
namespace {

constexpr qlonglong kUsPerMs = 1000;

void WhenIdle(std::function<void()> handler) {
    TApplication::Instance().RunWhenIdle(std::move(handler));
}

}  // namespace

MprisPlayer::MprisPlayer(QObject* object, TForm1& form, QDBusConnection bus)
    : QDBusAbstractAdaptor(object), form_(form), bus_(std::move(bus)) {
    track_.Follow();
    status_ = ReadStatus();
    seenCalls_ = form_.mp->Calls();
    seenSeeks_ = form_.mp->Seeks();
    loaded_ = FileLoaded;
}

QString MprisPlayer::ReadStatus() const {
    switch (form_.mp->Mode()) {
        case MediaMode::Playing:
            return QStringLiteral("Playing");
        case MediaMode::Paused:
            return QStringLiteral("Paused");
        case MediaMode::NotOpen:
        case MediaMode::Stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

// The device's position when it is free; while a handler runs, where the
// position tick last put the bar.
qlonglong MprisPlayer::Position() {
    if (!FileLoaded) {
        return 0;
    }
    HandlerGate& handlers = TApplication::Instance().Handlers();
    std::int32_t ms = form_.tb->Position();
    if (!handlers.Busy()) {
        handlers.Run([this, &ms] { ms = form_.mp->Position(); });
    }
    return ms * kUsPerMs;
}

// The device's mode is read again only once the window has called the device
// since (its position tick each second, a command): the banner's tick, ten
// times a second, asks nothing of it.
void MprisPlayer::Refresh() {
    QVariantMap changed;
    QString status = status_;
    if (form_.mp->Calls() != seenCalls_) {
        status = ReadStatus();
        seenCalls_ = form_.mp->Calls();
    }
    if (status != status_) {
        status_ = status;
        changed.insert(QStringLiteral("PlaybackStatus"), status_);
    }
    if (track_.Follow()) {
        changed.insert(QStringLiteral("Metadata"), track_.Metadata());
    }
    if (FileLoaded != loaded_) {
        loaded_ = FileLoaded;
        for (const char* name : {"CanPlay", "CanPause", "CanSeek", "CanControl"}) {
            changed.insert(QLatin1String(name), loaded_);
        }
    }
    if (!changed.isEmpty()) {
        SignalChanges(changed);
    }
    // A seek since (the seek bar's, STOP's): the place played jumped there.
    if (form_.mp->Seeks() != seenSeeks_) {
        seenSeeks_ = form_.mp->Seeks();
        emit Seeked(form_.tb->Position() * kUsPerMs);
    }
}

// Qt signals no property change of an adaptor itself.
void MprisPlayer::SignalChanges(const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    bus_.send(signal);
}

void MprisPlayer::Play() {
    TForm1& form = form_;
    WhenIdle([&form] { form.SpeedButton1->OnClick(); });
}

void MprisPlayer::Pause() {
    TForm1& form = form_;
    WhenIdle([&form] { form.SpeedButton2->OnClick(); });
}

void MprisPlayer::PlayPause() {
    TForm1& form = form_;
    WhenIdle([&form] {
        TSpeedButton* button =
            form.mp->Mode() == MediaMode::Playing ? form.SpeedButton2 : form.SpeedButton1;
        button->OnClick();
    });
}

void MprisPlayer::Stop() {
    TForm1& form = form_;
    WhenIdle([&form] { form.SpeedButton3->OnClick(); });
}

// From where the device is now; nothing without a file, as CanSeek says.
void MprisPlayer::Seek(qlonglong Offset) {
    TForm1& form = form_;
    WhenIdle([&form, Offset] {
        if (!FileLoaded) {
            return;
        }
        const qlonglong target = form.mp->Position() + Offset / kUsPerMs;
        form.tb->ScrollTo(static_cast<int>(std::clamp<qlonglong>(target, 0, MediaLength)));
    });
}

// Only for the track shown and within it, as the interface asks.
void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    if (!FileLoaded || TrackId != track_.Id() || Position < 0 ||
        Position > qlonglong{MediaLength} * kUsPerMs) {
        return;
    }
    TForm1& form = form_;
    WhenIdle([&form, Position] { form.tb->ScrollTo(static_cast<int>(Position / kUsPerMs)); });
}

}  // namespace zorvel
