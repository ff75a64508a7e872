#include "export/proposed_name.h"

#include <QFileInfo>

namespace rz {

QString proposedExportName(const QString& loadedPath) {
    const QFileInfo file(loadedPath);
    const QString suffix = file.suffix();
    if (suffix.compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0) {
        return file.fileName();
    }
    // A name that is only an extension (".mp3") keeps it as its stem, like a name without one.
    const QString stem = suffix.isEmpty() || file.completeBaseName().isEmpty()
                             ? file.fileName()
                             : file.completeBaseName();
    return stem + QStringLiteral(".mov");
}

}  // namespace rz
