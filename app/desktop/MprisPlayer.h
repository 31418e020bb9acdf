#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <cstdint>

#include "MprisTrack.h"

namespace zorvel {

class TForm1;

// The transport on the session bus (what media keys and the desktop's
// player controls drive). Every method runs what the window's own control
// runs, through the application's handlers, once no handler is running:
// Play, Pause and Stop click their buttons, PlayPause is PAUSE while playing
// and PLAY otherwise, Seek and SetPosition move the seek bar as the user
// does. What it shows is read again after each handler (the position tick
// among them), and changes are signalled then; the device is asked again
// only once the window has called it since.
class MprisPlayer final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(double Volume READ Volume)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ Loaded)
    Q_PROPERTY(bool CanPause READ Loaded)
    Q_PROPERTY(bool CanSeek READ Loaded)
    Q_PROPERTY(bool CanControl READ Loaded)

public:
    MprisPlayer(QObject* object, TForm1& form, QDBusConnection bus);

    QString PlaybackStatus() const { return status_; }
    double Rate() const { return 1.0; }
    double Volume() const { return 1.0; }
    QVariantMap Metadata() const { return track_.Metadata(); }
    qlonglong Position();
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const { return false; }
    bool Loaded() const { return loaded_; }

    // Reads the state again and signals what changed; after every handler.
    void Refresh();

public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);

signals:
    void Seeked(qlonglong Position);

private:
    QString ReadStatus() const;
    void SignalChanges(const QVariantMap& changed);

    TForm1& form_;
    QDBusConnection bus_;
    MprisTrack track_;
    QString status_;
    std::uint64_t seenCalls_ = 0;  // the device's calls when status_ was read
    bool loaded_ = false;
    std::uint64_t seenSeeks_ = 0;
};

}  // namespace zorvel
