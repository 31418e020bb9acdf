#pragma once

#include <QDBusObjectPath>
#include <QVariantMap>
#include <cstdint>
#include <string>

namespace zorvel {

// The track the desktop is shown: the file of the last good OPEN, numbered
// anew whenever another file (or a changed one) opens.
class MprisTrack {
public:
    // Follows the player state (FileLoaded, BannerText, MediaLength); true
    // when the track is another than before.
    bool Follow();
    const QDBusObjectPath& Id() const { return id_; }
    // mpris:trackid, mpris:length (µs), xesam:title (the file name) and
    // xesam:url; only the id ("no track") before a file is loaded.
    QVariantMap Metadata() const;

private:
    bool loaded_ = false;
    std::string path_;
    std::int32_t length_ = 0;
    int number_ = 0;
    QDBusObjectPath id_{QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")};
};

}  // namespace zorvel
