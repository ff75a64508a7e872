// Dropping files on the play list: one file per drop, always added at the top.

#include <algorithm>

#include <QCollator>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "controller/controller.h"
#include "controller/playlist/play_list_drop.h"
#include "playlist/play_list_file.h"

namespace {

// Dropping takes fewer types than the open panel: not "m4v" nor "aifc".
const char* const kDropExtensions[] = {"mov", "avi",  "mp4",  "mp3", "m4a", "m4p",  "aiff",
                                       "aif", "caf",  "wav",  "dv",  "wmv", "flac", "ogg",
                                       "oga", "opus", "webm", "mkv", "mka"};

// The file names a drag carries: a file manager sends them as file URLs. Anything that is not
// a local file (a web address) names no file here.
QStringList draggedFileNames(const QMimeData* info) {
    QStringList paths;
    if (info == nullptr || !info->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : info->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

}  // namespace

bool isValidFileForDrop(const QString& path) {
    // QFileInfo follows a link to its target: a link that points nowhere does not exist.
    const QFileInfo target(path);
    if (path.isEmpty() || !target.exists() || target.isDir()) {
        return false;
    }
    // The extension is that of the name given, the link's own name for a link.
    const QString name = target.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    const QString extension = name.mid(dot + 1).toLower();
    return std::any_of(std::begin(kDropExtensions), std::end(kDropExtensions),
                       [&](const char* type) { return extension == QLatin1String(type); });
}

Qt::DropAction RZController::validateDrop(QTableView* tableView, const QMimeData*, int,
                                          rz::TableViewDropOperation) {
    rz::setDropRow(tableView, 0, rz::TableViewDropOperation::Above);
    return Qt::CopyAction;
}

bool RZController::acceptDrop(QTableView*, const QMimeData* info, int, rz::TableViewDropOperation) {
    QStringList paths = draggedFileNames(info);
    if (paths.isEmpty()) {
        return false;
    }
    // The whole path compared as one string, as the user's language orders it, in any case.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(paths.begin(), paths.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    if (!rz::fitsInXml(paths.first())) {
        noticeUnopened({unopenedLine(paths.first(),
                                     tr("its name holds a character the play list cannot keep"))});
        return false;
    }
    if (!isValidFileForDrop(paths.first())) {
        const QFileInfo file(paths.first());
        noticeUnopened({unopenedLine(paths.first(),
                                     !file.exists() ? tr("not found")
                                     : file.isDir() ? tr("a folder, not a file")
                                                    : tr("not a kind of file Rehearza plays"))});
        return false;
    }
    loadFile(paths.first(), true);
    if (!qtMovie || loadedPath != paths.first()) {
        noticeUnopened(
            {unopenedLine(paths.first(), tr("holds no sound or video Rehearza can play"))});
    }
    return true;
}
