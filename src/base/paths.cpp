#include "base/paths.h"

#include <QDir>

namespace rz {

QString homeFolder() {
    return QDir::homePath();
}

QString applicationSupportFolder() {
    return homeFolder() + QStringLiteral("/Library/Application Support/Rehearza");
}

QString desktopFolder() {
    return homeFolder() + QStringLiteral("/Desktop");
}

QString musicFolder() {
    return homeFolder() + QStringLiteral("/Music");
}

}  // namespace rz
