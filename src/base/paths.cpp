#include "base/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace rz {

QString homeFolder() {
    return QDir::homePath();
}

QString applicationSupportFolder() {
    // What QStandardPaths::AppDataLocation gives for an application named "Rehearza" with no
    // organisation; the organisation name the settings need would add a second "Rehearza".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Rehearza");
}

QString cacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Rehearza");
}

QString oldApplicationSupportFolder() {
    return homeFolder() + QStringLiteral("/Library/Application Support/Rehearza");
}

QString desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString musicFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

}  // namespace rz
