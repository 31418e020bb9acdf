#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "HandlerGate.h"

namespace zorvel {

class MprisPlayer;
class TForm1;

// The window offered to the desktop as a media player (MPRIS) on a bus:
// org.mpris.MediaPlayer2.zorvel, or, where another player of ours holds
// that, org.mpris.MediaPlayer2.zorvel.instance<PID>. The bus is optional:
// without one the player runs as it would anyway (one debug line,
// QT_LOGGING_RULES="zorvel.desktop.debug=true").
class MprisService {
public:
    MprisService(TForm1& form, QDBusConnection bus);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // The name held on the bus; empty when none could be had.
    const QString& Name() const { return name_; }

private:
    bool Register();

    TForm1& form_;
    QDBusConnection bus_;
    QObject object_;  // what the interfaces are exported on
    MprisPlayer* player_ = nullptr;
    HandlerGate::WatcherId watcher_ = 0;
    QString name_;
};

}  // namespace zorvel
