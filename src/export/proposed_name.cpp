#include "export/proposed_name.h"

#include <QFileInfo>

namespace rz {
namespace {

// The free formats of Linux desktops. A movie of them can be written only as another type; one
// of sound alone is proposed as what plays it everywhere.
bool isFreeFormat(const QString& suffix) {
    for (const char* type : {"flac", "ogg", "oga", "opus", "webm", "mkv", "mka"}) {
        if (suffix.compare(QLatin1String(type), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString proposedExportName(const QString& loadedPath, bool hasVideo) {
    const QFileInfo file(loadedPath);
    const QString suffix = file.suffix();
    if (suffix.compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0) {
        return file.fileName();
    }
    // A name that is only an extension (".mp3") keeps it as its stem, like a name without one.
    const QString stem = suffix.isEmpty() || file.completeBaseName().isEmpty()
                             ? file.fileName()
                             : file.completeBaseName();
    return stem +
           (isFreeFormat(suffix) && !hasVideo ? QStringLiteral(".m4a") : QStringLiteral(".mov"));
}

QString proposedLoopExportName(const QString& loadedPath, const QString& loopName) {
    const QFileInfo file(loadedPath);
    const QString stem =
        file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    QString loop = loopName;
    loop.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QChar(0), QLatin1Char('-'));
    while (loop.startsWith(QLatin1Char('.'))) {
        loop.remove(0, 1);
    }
    loop = loop.simplified();
    return loop.isEmpty() ? stem + QStringLiteral(".m4a")
                          : stem + QStringLiteral(" - ") + loop + QStringLiteral(".m4a");
}

}  // namespace rz
