#include "PlatformPlugins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSettings>

#include "QtArguments.h"

namespace zorvel {
namespace {

// What every platform plugin of Qt 6 names as its interface.
constexpr char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

QString ProgramFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Qt 6.4's plugin folder: a qt.conf beside the program gives it (Prefix,
// default ".", from qt.conf's folder; Plugins, default "plugins", from the
// prefix) unless it has only a Platforms group; else the one Qt was built
// with. QLibraryInfo reads that qt.conf only once an application object
// exists, so it is read here.
QString PluginsFolder() {
    const QString folder = ProgramFolder();
    const QString conf = folder + QStringLiteral("/qt.conf");
    if (QFile::exists(conf)) {
        QSettings settings(conf, QSettings::IniFormat);
        const QStringList groups = settings.childGroups();
        if (!groups.contains(QStringLiteral("Platforms")) ||
            groups.contains(QStringLiteral("Paths"))) {
            settings.beginGroup(QStringLiteral("Paths"));
            const QString prefix = QDir(folder).absoluteFilePath(
                settings.value(QStringLiteral("Prefix"), QStringLiteral(".")).toString());
            return QDir::cleanPath(QDir(prefix).absoluteFilePath(
                settings.value(QStringLiteral("Plugins"), QStringLiteral("plugins")).toString()));
        }
    }
    return QLibraryInfo::path(QLibraryInfo::PluginsPath);
}

// The last -platformpluginpath beats QT_QPA_PLATFORM_PLUGIN_PATH.
QString DirectFolder(int argc, char** argv) {
    if (const auto asked = LastQtOption(argc, argv, "-platformpluginpath")) {
        return QFile::decodeName(QByteArray::fromStdString(*asked));
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
}

}  // namespace

PlatformPlugins::PlatformPlugins(int argc, char** argv) {
    QStringList folders;
    if (const QString direct = DirectFolder(argc, argv); !direct.isEmpty()) {
        folders << direct;
    }
    QStringList libraryPaths =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    libraryPaths << PluginsFolder() << ProgramFolder();
    for (const QString& path : libraryPaths) {
        folders << path + QStringLiteral("/platforms");
    }
    for (const QString& folder : folders) {
        folders_.push_back(QFile::encodeName(folder).toStdString());
        Read(folders_.back());
    }
}

void PlatformPlugins::Read(const std::string& folder) {
    const QDir dir(QFile::decodeName(QByteArray::fromStdString(folder)));
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
        // The metadata is read from the file; nothing is loaded.
        const QJsonObject data = QPluginLoader(file.filePath()).metaData();
        if (!data.value(QStringLiteral("IID"))
                 .toString()
                 .startsWith(QLatin1String(kPlatformInterface))) {
            continue;
        }
        const QJsonArray keys = data.value(QStringLiteral("MetaData"))
                                    .toObject()
                                    .value(QStringLiteral("Keys"))
                                    .toArray();
        for (const auto& key : keys) {
            keys_.insert(key.toString().toLower().toStdString());
        }
    }
}

}  // namespace zorvel
