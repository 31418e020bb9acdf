#include "MprisTrack.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "PlayerState.h"

namespace zorvel {

bool MprisTrack::Follow() {
    if (FileLoaded == loaded_ && BannerText == path_ && MediaLength == length_) {
        return false;
    }
    loaded_ = FileLoaded;
    path_ = BannerText;
    length_ = MediaLength;
    if (loaded_) {
        id_ = QDBusObjectPath(QStringLiteral("/org/zorvel/Track/%1").arg(++number_));
    }
    return true;
}

QVariantMap MprisTrack::Metadata() const {
    QVariantMap metadata{{QStringLiteral("mpris:trackid"), QVariant::fromValue(id_)}};
    if (!loaded_) {
        return metadata;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(path_));
    metadata.insert(QStringLiteral("mpris:length"), qlonglong{length_} * 1000);
    metadata.insert(QStringLiteral("xesam:title"), QFileInfo(path).fileName());
    metadata.insert(QStringLiteral("xesam:url"),
                    QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return metadata;
}

}  // namespace zorvel
