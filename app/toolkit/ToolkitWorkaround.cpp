#include "ToolkitWorkaround.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QString>

namespace zorvel {
namespace {

Q_LOGGING_CATEGORY(workarounds, "zorvel.workaround", QtWarningMsg)

}  // namespace

void NoteToolkitWorkaround(const char* name, const char* why) {
    if (!workarounds().isDebugEnabled()) {
        return;
    }
    static QMutex mutex;
    static QSet<QString> noted;
    const QMutexLocker lock(&mutex);
    if (!noted.contains(QString::fromUtf8(name))) {
        noted.insert(QString::fromUtf8(name));
        qCDebug(workarounds, "workaround: %s (%s)", name, why);
    }
}

}  // namespace zorvel
