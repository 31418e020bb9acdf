#include "MprisService.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QLoggingCategory>

#include "MprisPlayer.h"
#include "MprisRoot.h"
#include "TApplication.h"
#include "Unit1.h"

namespace zorvel {
namespace {

Q_LOGGING_CATEGORY(desktop, "zorvel.desktop", QtInfoMsg)

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.zorvel");

}  // namespace

MprisService::MprisService(TForm1& form, QDBusConnection bus) : form_(form), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        qCDebug(desktop) << "no session bus, so no media player interface:"
                         << bus_.lastError().message();
        return;
    }
    new MprisRoot(&object_, form_);
    player_ = new MprisPlayer(&object_, form_, bus_);
    if (!Register()) {
        return;
    }
    MprisPlayer* player = player_;
    watcher_ = TApplication::Instance().Handlers().AddIdleWatcher([player] { player->Refresh(); });
}

bool MprisService::Register() {
    if (!bus_.registerObject(kPath, &object_, QDBusConnection::ExportAdaptors)) {
        qCDebug(desktop) << "cannot export" << kPath << bus_.lastError().message();
        return false;
    }
    // Not queued behind another owner: a second player takes a name of its own.
    for (const QString& name :
         {kName, kName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        const auto reply =
            bus_.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            name_ = name;
            return true;
        }
    }
    qCDebug(desktop) << "no media player name to be had on the bus";
    bus_.unregisterObject(kPath);
    return false;
}

MprisService::~MprisService() {
    if (watcher_ != 0) {
        TApplication::Instance().Handlers().RemoveIdleWatcher(watcher_);
    }
    if (!name_.isEmpty()) {
        bus_.interface()->unregisterService(name_);
        bus_.unregisterObject(kPath);
    }
}

}  // namespace zorvel
